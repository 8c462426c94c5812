// Reading and saving files on Windows: names in any script and of any
// length, the two ways of saving and what each keeps, refusals with the
// system's reasons, devices and pipes never waited on, and nothing lost or
// left behind after a failure.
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

// The error message of a load, or "done".
AnsiString LoadMessage(TStrings& list, const AnsiString& path) {
    try {
        list.LoadFromFile(path);
        return "done";
    } catch (const Exception& e) {
        return e.Message();
    }
}

AnsiString CreateMessage(const AnsiString& fullPath, DWORD code) {
    return "Cannot create file \"" + fullPath + "\". " + SysErrorMessage(int(code));
}
AnsiString OpenMessage(const AnsiString& fullPath, DWORD code) {
    return "Cannot open file \"" + fullPath + "\". " + SysErrorMessage(int(code));
}

// Runs `body` on a thread of its own. One that is still blocked after a
// minute (in a read that waits on a device, say) has its read cancelled and
// fails the test, instead of hanging the whole run.
void WithoutHanging(const std::function<void()>& body) {
    struct Call {
        std::function<void()> body;
        static DWORD WINAPI Run(void* self) {
            static_cast<Call*>(self)->body();
            return 0;
        }
    };
    auto call = std::make_unique<Call>(Call{body});
    const HANDLE thread = ::CreateThread(nullptr, 0, &Call::Run, call.get(), 0, nullptr);
    ASSERT_NE(thread, nullptr);
    if (::WaitForSingleObject(thread, 60000) == WAIT_TIMEOUT) {
        ADD_FAILURE() << "blocked on a device or pipe";
        ::CancelSynchronousIo(thread);
        if (::WaitForSingleObject(thread, 10000) == WAIT_TIMEOUT)
            (void)call.release(); // the thread may still use it
    }
    ::CloseHandle(thread);
}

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

// ---- devices and pipes: never waited on

// NUL reads as an empty file; the console and a serial port (Wine has one
// whether or not the machine does) are refused rather than read, as a read
// could wait for ever; none of them is saved to.
TEST_F(WinFiles, DevicesAreNeverWaitedOn) {
    const struct {
        const char* name;
        bool readsEmpty;
    } devices[] = {{"NUL", true}, {"CON", false}, {"CONIN$", false}, {"COM1", false}};
    for (const auto& d : devices) {
        SCOPED_TRACE(d.name);
        WithoutHanging([&] {
            TStringList list = ListOf({"older"});
            const AnsiString message = LoadMessage(list, d.name);
            if (d.readsEmpty) {
                EXPECT_EQ(message, "done");
                EXPECT_EQ(All(list), std::vector<AnsiString>{});
            } else {
                EXPECT_EQ(message.rfind("Cannot open file \"", 0), 0u) << message;
                EXPECT_EQ(All(list), std::vector<AnsiString>{"older"});
            }
            const AnsiString saved = SaveMessage(ListOf({kTopBar}), d.name);
            EXPECT_EQ(saved.rfind("Cannot create file \"", 0), 0u) << saved;
        });
    }
    WithoutHanging([] {
        EXPECT_EQ(SaveMessage(ListOf({kTopBar}), "NUL"),
                  CreateMessage("\\\\.\\NUL", ERROR_NOT_SUPPORTED));
    });
}

// A named pipe's server that never writes: the load finds nothing ready
// and is refused at once, and a save does not write to it; with no server
// there is no such file.
TEST_F(WinFiles, APipeWithNothingReadyIsRefusedAtOnce) {
    const AnsiString name = "\\\\.\\pipe\\vorkan-files-" + std::to_string(::GetCurrentProcessId());
    WithoutHanging([&] {
        TStringList list = ListOf({"older"});
        EXPECT_EQ(LoadMessage(list, name), OpenMessage(name, ERROR_FILE_NOT_FOUND));
        EXPECT_EQ(All(list), std::vector<AnsiString>{"older"});
    });
    // One instance of the pipe for each client.
    const auto serve = [&] {
        return ::CreateNamedPipeW(Widen(name).c_str(), PIPE_ACCESS_DUPLEX,
                                  PIPE_TYPE_BYTE | PIPE_WAIT, PIPE_UNLIMITED_INSTANCES, 4096, 4096,
                                  0, nullptr);
    };
    const HANDLE forLoad = serve();
    ASSERT_NE(forLoad, INVALID_HANDLE_VALUE) << ::GetLastError();
    WithoutHanging([&] {
        TStringList list = ListOf({"older"});
        EXPECT_EQ(LoadMessage(list, name), OpenMessage(name, ERROR_NOT_READY));
        EXPECT_EQ(All(list), std::vector<AnsiString>{"older"});
    });
    const HANDLE forSave = serve();
    ASSERT_NE(forSave, INVALID_HANDLE_VALUE) << ::GetLastError();
    WithoutHanging([&] {
        EXPECT_EQ(SaveMessage(ListOf({kTopBar}), name), CreateMessage(name, ERROR_NOT_SUPPORTED));
    });
    // The save has let go of the pipe having written nothing into it.
    WithoutHanging([&] {
        char byte;
        DWORD got = 0;
        EXPECT_FALSE(::ReadFile(forSave, &byte, 1, &got, nullptr));
        EXPECT_EQ(::GetLastError(), DWORD(ERROR_BROKEN_PIPE));
    });
    ::CloseHandle(forSave);
    ::CloseHandle(forLoad);
}

// ---- the system's texts

TEST(SysErrors, AreTheSystemsOwnTextsTrimmed) {
    const struct {
        DWORD code;
        const char* pattern;
    } cases[] = {
        // Windows says "Access is denied.", Wine "Access denied.".
        {ERROR_ACCESS_DENIED, "Access (is )?denied"},
        {ERROR_FILE_NOT_FOUND, "(The system cannot find the file specified|File not found)"},
        {ERROR_PATH_NOT_FOUND, "(The system cannot find the path specified|Path not found)"},
    };
    for (const auto& c : cases) {
        const AnsiString text = SysErrorMessage(int(c.code));
        EXPECT_TRUE(std::regex_match(text, std::regex(c.pattern))) << c.code << ": " << text;
    }
    // A code the system has no text for still gives a reason.
    EXPECT_FALSE(SysErrorMessage(0x2FFFFFFF).empty());
}

} // namespace
