// Reading and saving files on Windows: names in any script and of any
// length, the two ways of saving and what each keeps, refusals with the
// system's reasons, and nothing lost or left behind after a failure.
// Devices and pipes: file_devices_tests.cpp.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <regex>
#include <vector>

#include "platform/win32/WinFilesFixture.h"
#include "tests/AllLines.h"

namespace {

using win32files::Widen;

const AnsiString kBlank = "db #00,#00,#00,#00,#00,#00,#00,#00,#00";
const AnsiString kTopBar = "db #FF,#00,#00,#00,#00,#00,#00,#00,#00";

// ---- what is written and read

TEST_F(WinFiles, SavedTextIsTheTextFormByteForByteAndLoadsBack) {
    AnsiString highBytes = "db ";
    for (int b = 0x80; b <= 0xFF; ++b)
        highBytes += char(b);
    const TStringList list = ListOf({kBlank, kTopBar, "", highBytes});
    ASSERT_EQ(SaveMessage(list, Path("seq.txt")), "done");
    EXPECT_EQ(Read("seq.txt"), kBlank + "\r\n" + kTopBar + "\r\n\r\n" + highBytes + "\r\n");

    TStringList loaded = ListOf({"older"});
    ASSERT_EQ(LoadMessage(loaded, Path("seq.txt")), "done");
    EXPECT_EQ(All(loaded), All(list));
    EXPECT_TRUE(Leftovers().empty());
}

TEST_F(WinFiles, LoadingEndsLinesAtCrLfOrCrOrLfAndStopsAtAZeroByte) {
    const struct {
        const char* name;
        AnsiString bytes;
        std::vector<AnsiString> lines;
    } cases[] = {
        {"crlf", "a\r\nb\r\n", {"a", "b"}},
        {"lf", "a\nb\n", {"a", "b"}},
        {"cr", "a\rb\r", {"a", "b"}},
        {"mixed, no end", "a\r\n\nb\rc", {"a", "", "b", "c"}},
        {"zero byte", AnsiString("a\r\nb\0c\r\nd\r\n", 11), {"a", "b"}},
        {"zero first", AnsiString("\0a\r\n", 4), {}},
        {"empty", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Write("in.txt", c.bytes);
        TStringList list = ListOf({"older"});
        ASSERT_EQ(LoadMessage(list, Path("in.txt")), "done");
        EXPECT_EQ(All(list), c.lines);
    }
}

// Another program's open file loads as long as that program shares it for
// reading; one locked against it is refused, and a save leaves it alone.
TEST_F(WinFiles, AFileOthersHaveOpenLoadsUnlessTheyLockIt) {
    Write("open.txt", "a\r\nb\r\n");
    {
        const HANDLE writer = ::CreateFileW(WidePath("open.txt").c_str(), GENERIC_WRITE,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                            OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(writer, INVALID_HANDLE_VALUE);
        TStringList list;
        EXPECT_EQ(LoadMessage(list, Path("open.txt")), "done");
        EXPECT_EQ(All(list), (std::vector<AnsiString>{"a", "b"}));
        ::CloseHandle(writer);
    }
    const HANDLE locker = ::CreateFileW(WidePath("open.txt").c_str(), GENERIC_READ, 0, nullptr,
                                        OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(locker, INVALID_HANDLE_VALUE);
    TStringList list = ListOf({"older"});
    EXPECT_EQ(LoadMessage(list, Path("open.txt")),
              OpenMessage(Path("open.txt"), ERROR_SHARING_VIOLATION));
    EXPECT_EQ(All(list), std::vector<AnsiString>{"older"});
    EXPECT_EQ(SaveMessage(ListOf({kTopBar}), Path("open.txt")),
              CreateMessage(Path("open.txt"), ERROR_SHARING_VIOLATION));
    ::CloseHandle(locker);
    EXPECT_EQ(Read("open.txt"), "a\r\nb\r\n");
    EXPECT_TRUE(Leftovers().empty());
}

// ---- names

TEST_F(WinFiles, NamesInAnyScriptAreSavedAndLoadedUnderThatName) {
    const struct {
        AnsiString utf8;
        std::wstring wide;
    } names[] = {
        {"séquence ✓.txt", L"s\u00E9quence \u2713.txt"},
        // Outside every ANSI code page at once, and beyond the 16-bit range.
        {"Последовательность 序列 Ω.txt", L"\u041F\u043E\u0441\u043B\u0435\u0434\u043E\u0432"
                                           L"\u0430\u0442\u0435\u043B\u044C\u043D\u043E\u0441"
                                           L"\u0442\u044C \u5E8F\u5217 \u03A9.txt"},
        {"🎞 frames.txt", L"\U0001F39E frames.txt"},
    };
    for (const auto& n : names) {
        SCOPED_TRACE(n.utf8);
        const TStringList list = ListOf({kTopBar, "x"});
        ASSERT_EQ(SaveMessage(list, Path(n.utf8)), "done");
        const std::vector<std::wstring> entries = Entries();
        EXPECT_NE(std::find(entries.begin(), entries.end(), n.wide), entries.end());
        EXPECT_EQ(Read(n.utf8), kTopBar + "\r\nx\r\n");
        // Saved again: the existing file is replaced under the same name.
        ASSERT_EQ(SaveMessage(ListOf({kBlank}), Path(n.utf8)), "done");
        TStringList loaded;
        ASSERT_EQ(LoadMessage(loaded, Path(n.utf8)), "done");
        EXPECT_EQ(All(loaded), std::vector<AnsiString>{kBlank});
    }
    EXPECT_EQ(Entries().size(), std::size(names));
}

// Beyond MAX_PATH, and a name so long that the save's own ".saving-" name
// must be cut short to fit.
TEST_F(WinFiles, LongPathsAndTheLongestNameAreSavedAndLoaded) {
    std::wstring deep = folder_;
    AnsiString relative;
    for (int i = 0; i < 3; ++i) {
        const AnsiString part(100, char('a' + i));
        deep += L"\\" + Widen(part);
        relative += part + "\\";
        ASSERT_TRUE(::CreateDirectoryW((L"\\\\?\\" + deep).c_str(), nullptr));
    }
    for (const AnsiString& name : {relative + "seq.txt", AnsiString(255, 'n')}) {
        SCOPED_TRACE(name.size());
        ASSERT_GT(Path(name).size(), size_t(MAX_PATH) - 12);
        for (const AnsiString& line : {kBlank, kTopBar}) { // new, then replaced
            ASSERT_EQ(SaveMessage(ListOf({line}), Path(name)), "done");
            EXPECT_EQ(Read(name), line + "\r\n");
        }
        TStringList loaded;
        ASSERT_EQ(LoadMessage(loaded, Path(name)), "done");
        EXPECT_EQ(All(loaded), std::vector<AnsiString>{kTopBar});
    }
    EXPECT_TRUE(Leftovers().empty());
}

TEST_F(WinFiles, ARelativeNameIsReportedWithItsFullPath) {
    wchar_t before[MAX_PATH];
    ASSERT_GT(::GetCurrentDirectoryW(MAX_PATH, before), 0u);
    ASSERT_TRUE(::SetCurrentDirectoryW(folder_.c_str()));
    TStringList list;
    const AnsiString loaded = LoadMessage(list, "sub\\..\\missing.txt");
    const AnsiString saved = SaveMessage(ListOf({kBlank}), "no folder\\seq.txt");
    ::SetCurrentDirectoryW(before);
    EXPECT_EQ(loaded, OpenMessage(Path("missing.txt"), ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(saved, CreateMessage(Path("no folder\\seq.txt"), ERROR_PATH_NOT_FOUND));
}

// ---- the two ways of saving

TEST_F(WinFiles, ReplacingAFileKeepsItsAttributesAndStreams) {
    const DWORD kinds[] = {
        FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE,
        FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE,
        FILE_ATTRIBUTE_NOT_CONTENT_INDEXED | FILE_ATTRIBUTE_ARCHIVE,
    };
    for (const DWORD kind : kinds) {
        SCOPED_TRACE(kind);
        Write("seq.txt", "old\r\n");
        // An alternate stream on Windows; Wine, which has none, makes a file
        // of that name beside it, which a save must leave alone just the same.
        Write("seq.txt:note", "kept");
        ASSERT_TRUE(::SetFileAttributesW(WidePath("seq.txt").c_str(), kind));
        // What the file system holds of them (Wine keeps no "not indexed").
        const DWORD held = Attributes("seq.txt");
        ASSERT_TRUE(held & FILE_ATTRIBUTE_ARCHIVE);
        ASSERT_EQ(SaveMessage(ListOf({kTopBar}), Path("seq.txt")), "done");
        EXPECT_EQ(Read("seq.txt"), kTopBar + "\r\n");
        EXPECT_EQ(Attributes("seq.txt"), held);
        EXPECT_EQ(Read("seq.txt:note"), "kept");
        EXPECT_TRUE(Leftovers().empty());
        ::SetFileAttributesW(WidePath("seq.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
    }
}

BY_HANDLE_FILE_INFORMATION FileInfo(const std::wstring& path) {
    BY_HANDLE_FILE_INFORMATION info{};
    const HANDLE file = ::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, 0, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        ::GetFileInformationByHandle(file, &info);
        ::CloseHandle(file);
    }
    return info;
}

// A rename would leave the second name with the old text: such a file is
// written in place, after a backup that is gone once the save is done.
TEST_F(WinFiles, AFileWithTwoNamesIsWrittenInPlace) {
    Write("seq.txt", "the old text, longer than the new one\r\n");
    ASSERT_TRUE(::CreateHardLinkW(WidePath("other.txt").c_str(), WidePath("seq.txt").c_str(),
                                  nullptr));
    const BY_HANDLE_FILE_INFORMATION before = FileInfo(WidePath("seq.txt"));
    ASSERT_EQ(before.nNumberOfLinks, 2u);

    ASSERT_EQ(SaveMessage(ListOf({"new"}), Path("seq.txt")), "done");
    EXPECT_EQ(Read("seq.txt"), "new\r\n");
    EXPECT_EQ(Read("other.txt"), "new\r\n");
    const BY_HANDLE_FILE_INFORMATION after = FileInfo(WidePath("other.txt"));
    EXPECT_EQ(after.nNumberOfLinks, 2u);
    EXPECT_EQ(after.nFileIndexLow, before.nFileIndexLow);
    EXPECT_EQ(after.nFileIndexHigh, before.nFileIndexHigh);
    EXPECT_TRUE(Leftovers().empty());
}

// ---- refusals: the file as it was, nothing left beside it

TEST_F(WinFiles, ASaveThatIsRefusedLeavesEverythingAsItWas) {
    Write("seq.txt", "old\r\n");
    ASSERT_TRUE(::CreateDirectoryW(WidePath("folder.txt").c_str(), nullptr));
    Write("readonly.txt", "kept\r\n");
    ASSERT_TRUE(::SetFileAttributesW(WidePath("readonly.txt").c_str(), FILE_ATTRIBUTE_READONLY));
    const struct {
        AnsiString name;
        DWORD reason;
    } cases[] = {
        {"readonly.txt", ERROR_ACCESS_DENIED},
        {"missing\\seq.txt", ERROR_PATH_NOT_FOUND},
        {"folder.txt", ERROR_ACCESS_DENIED},
    };
    const std::vector<std::wstring> entries = Entries();
    const DWORD readOnly = Attributes("readonly.txt");
    ASSERT_TRUE(readOnly & FILE_ATTRIBUTE_READONLY);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const AnsiString before = Read(c.name);
        EXPECT_EQ(SaveMessage(ListOf({kTopBar}), Path(c.name)),
                  CreateMessage(Path(c.name), c.reason));
        EXPECT_EQ(Read(c.name), before);
        EXPECT_EQ(Entries(), entries);
    }
    EXPECT_EQ(Attributes("readonly.txt"), readOnly);
}

TEST_F(WinFiles, ALoadThatFailsLeavesTheListAsItWas) {
    ASSERT_TRUE(::CreateDirectoryW(WidePath("folder.txt").c_str(), nullptr));
    Write("three.txt", "a\r\nb\r\nc\r\n");
    {
        SCOPED_TRACE("missing file");
        TStringList list = ListOf({"older"});
        EXPECT_EQ(LoadMessage(list, Path("missing.txt")),
                  OpenMessage(Path("missing.txt"), ERROR_FILE_NOT_FOUND));
        EXPECT_EQ(All(list), std::vector<AnsiString>{"older"});
    }
    {
        SCOPED_TRACE("folder");
        TStringList list = ListOf({"older"});
        EXPECT_EQ(LoadMessage(list, Path("folder.txt")),
                  OpenMessage(Path("folder.txt"), ERROR_ACCESS_DENIED));
        EXPECT_EQ(All(list), std::vector<AnsiString>{"older"});
    }
    {
        SCOPED_TRACE("more lines than the list takes");
        TStringList list = ListOf({"older"});
        list.SetMaxCount(2);
        EXPECT_EQ(LoadMessage(list, Path("three.txt")), SInsertLineError);
        EXPECT_EQ(All(list), std::vector<AnsiString>{"older"});
    }
}

// ---- writes that fail: run apart, under a file size limit (see WindowsTests.cmake)

using FileSizeLimit = WinFiles;
constexpr size_t kLimit = size_t(8) << 20;

// A text longer than any file may grow, in whole lines.
TStringList TooLong() {
    TStringList list;
    while (size_t(list.Count()) * (kTopBar.size() + 2) <= kLimit)
        list.Add(kTopBar);
    return list;
}

TEST_F(FileSizeLimit, IsInForce) {
    EXPECT_TRUE(Written("probe", AnsiString(kLimit, 'x')));
    EXPECT_FALSE(Written("probe", AnsiString(kLimit + 1, 'x')));
}

// By either way a failed write leaves the old text in the file, under every
// name it has, and no new or backup file beside it.
TEST_F(FileSizeLimit, AFailedWriteKeepsTheOldText) {
    const TStringList text = TooLong();
    Write("seq.txt", "old\r\n");
    Write("linked.txt", "linked\r\n");
    ASSERT_TRUE(::CreateHardLinkW(WidePath("other name.txt").c_str(),
                                  WidePath("linked.txt").c_str(), nullptr));
    const struct {
        const char* way;
        AnsiString name;
        AnsiString before;
    } cases[] = {
        {"rename, new file", "new.txt", "<missing>"},
        {"rename, replacing", "seq.txt", "old\r\n"},
        {"in place", "linked.txt", "linked\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.way);
        EXPECT_EQ(SaveMessage(text, Path(c.name)), SWriteError);
        EXPECT_EQ(Read(c.name), c.before);
        EXPECT_TRUE(Leftovers().empty());
    }
    EXPECT_EQ(Read("other name.txt"), "linked\r\n");
    EXPECT_EQ(FileInfo(WidePath("linked.txt")).nNumberOfLinks, 2u);
}

} // namespace
