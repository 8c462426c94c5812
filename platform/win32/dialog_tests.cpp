// The names the file dialogs are given and give back: paths of any length
// Windows takes go in and come out whole, a name that does not fit is never
// cut, and a failed dialog is reported, not taken for a cancel. The dialog
// itself is not driven here: Wine's own crashes on a path over 260
// characters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/SysUtils.h"
#include "platform/win32/DialogNames.h"
#include "platform/win32/WideText.h"

#include <cderr.h>
#include <commdlg.h>

namespace {

using namespace win32dialogs;

// A full path of exactly `length` characters.
std::wstring PathOfLength(size_t length) {
    std::wstring path = L"C:\\";
    while (path.size() < length)
        path += path.size() % 100 == 99 ? L'\\' : L'a';
    path.back() = L'z';
    return path;
}

// A name as a failed check shows it: a long one by its length and its end.
std::wstring Shown(const std::wstring& name) {
    if (name.size() <= 100)
        return name;
    return L"<" + std::to_wstring(name.size()) + L" characters ending in " +
           name.substr(name.size() - 20) + L">";
}

// What ChosenName made of the dialog's answer: the name as shown, "<none>",
// or the message it threw.
std::wstring Answer(std::wstring_view buffer, bool chosen, DWORD error) {
    try {
        const std::optional<std::wstring> name = ChosenName(buffer, chosen, error);
        return name ? Shown(*name) : L"<none>";
    } catch (const Exception& e) {
        return L"error: " + WideFromUtf8(e.Message());
    }
}

TEST(DialogNames, APresetNameGoesInWholeOrNotAtAll) {
    for (const size_t length : {size_t(0), size_t(14), size_t(MAX_PATH - 1), size_t(MAX_PATH),
                                size_t(MAX_PATH + 1), size_t(1000), size_t(kNameRoom - 1)}) {
        SCOPED_TRACE(length);
        const std::wstring preset = length ? PathOfLength(length) : L"";
        const std::wstring buffer = NameBuffer(preset);
        // Room for the longest path whatever the preset, so the user may
        // choose one.
        EXPECT_GE(buffer.size(), size_t(kNameRoom));
        EXPECT_EQ(Shown(buffer.substr(0, buffer.find(L'\0'))), Shown(preset));
    }
    // Longer than any path the system takes: the dialog starts with no name
    // rather than the start of this one.
    const std::wstring buffer = NameBuffer(PathOfLength(kNameRoom));
    EXPECT_GE(buffer.size(), size_t(kNameRoom));
    EXPECT_EQ(buffer.find_first_not_of(L'\0'), std::wstring::npos);
}

TEST(DialogNames, TheChosenNameComesOutWholeAndAFailureIsReported) {
    const std::wstring tooLong = L"error: Cannot use the chosen file. " +
                                 WideFromUtf8(SysErrorMessage(int(ERROR_FILENAME_EXCED_RANGE)));
    const std::wstring longest = PathOfLength(kNameRoom - 1);
    const std::wstring beyond(kNameRoom, L'a');
    // The dialog writes the size it needed into the first characters of a
    // buffer too small for the name.
    std::wstring needed(kNameRoom, L'\0');
    needed[0] = wchar_t(40000);
    const struct {
        const char* what;
        std::wstring buffer;
        bool chosen;
        DWORD error;
        std::wstring answer;
    } cases[] = {
        {"a short name", NameBuffer(L"Z:\\tmp\\seq.txt"), true, 0, L"Z:\\tmp\\seq.txt"},
        {"a name past MAX_PATH", NameBuffer(PathOfLength(300)), true, 0, PathOfLength(300)},
        {"the longest path", NameBuffer(longest), true, 0, longest},
        {"cancelled", NameBuffer(L"Z:\\tmp\\seq.txt"), false, 0, L"<none>"},
        {"a name the buffer could not hold", needed, false, FNERR_BUFFERTOOSMALL, tooLong},
        {"a buffer filled with no end", beyond, true, 0, tooLong},
        {"a dialog that could not start", NameBuffer(L""), false, CDERR_INITIALIZATION,
         L"error: The file dialog failed (error 0x0002)"},
        {"a name refused again", NameBuffer(L""), false, FNERR_INVALIDFILENAME,
         L"error: The file dialog failed (error 0x3002)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Answer(c.buffer, c.chosen, c.error), Shown(c.answer)) << c.what;
}

// A folder deeper than MAX_PATH under the temporary folder, made and removed
// by the system's long form of its path.
class DeepFolder : public testing::Test {
protected:
    void SetUp() override {
        wchar_t temp[MAX_PATH];
        ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0u);
        std::wstring path =
            std::wstring(temp) + L"vorkan-dialog-" + std::to_wstring(GetCurrentProcessId());
        // A dot in a folder's name is no extension of the file's.
        for (const wchar_t* part : {L"", L"\\folder.d", L"\\", L"\\", L"\\"}) {
            path += part;
            if (path.back() == L'\\')
                path += std::wstring(90, L'f');
            ASSERT_TRUE(CreateDirectoryW((L"\\\\?\\" + path).c_str(), nullptr)) << GetLastError();
            made_.push_back(path);
        }
        ASSERT_GT(path.size(), size_t(MAX_PATH));
        const HANDLE file = CreateFileW((L"\\\\?\\" + path + L"\\seq").c_str(), GENERIC_WRITE, 0,
                                        nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE) << GetLastError();
        CloseHandle(file);
    }
    void TearDown() override {
        if (made_.empty())
            return;
        DeleteFileW((L"\\\\?\\" + Folder() + L"\\seq").c_str());
        for (auto at = made_.rbegin(); at != made_.rend(); ++at)
            RemoveDirectoryW((L"\\\\?\\" + *at).c_str());
    }
    const std::wstring& Folder() const { return made_.back(); }

    std::vector<std::wstring> made_;
};

TEST_F(DeepFolder, ANameWithoutExtensionGetsTheDefaultUnlessItOpensAsItIs) {
    const std::wstring seq = Folder() + L"\\seq", fresh = Folder() + L"\\new";
    const struct {
        const char* what;
        std::wstring path;
        const wchar_t* extension;
        bool saving;
        std::wstring chosen;
    } cases[] = {
        {"an existing file opened", seq, L"txt", false, seq},
        {"a missing file opened", fresh, L"txt", false, fresh + L".txt"},
        {"an existing file saved", seq, L"txt", true, seq + L".txt"},
        {"a name with its own extension", Folder() + L"\\seq.dat", L"txt", true,
         Folder() + L"\\seq.dat"},
        {"no default extension", fresh, L"", true, fresh},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WithDefaultExtension(c.path, c.extension, c.saving), c.chosen) << c.what;
}

} // namespace
