// File dialogs: the system's common dialogs.
#include "platform/win32/Win32Native.h"

#include <cderr.h>
#include <commdlg.h>

#include <algorithm>
#include <optional>

#include "platform/win32/DialogNames.h"
#include "platform/win32/FilePaths.h"

using namespace win32dialogs;

namespace {

// The pairs as the dialog takes them: "Text file\0*.txt\0...\0\0".
std::wstring FilterOf(const std::vector<std::pair<AnsiString, AnsiString>>& pairs) {
    std::wstring wide;
    for (const auto& [description, patterns] : pairs) {
        wide += WideFromUtf8(description);
        wide.push_back(L'\0');
        wide += WideFromUtf8(patterns);
        wide.push_back(L'\0');
    }
    wide.push_back(L'\0');
    return wide;
}

std::wstring FullFolder(const AnsiString& folder) {
    const std::wstring wide = win32files::Widen(folder.empty() ? "." : folder);
    std::wstring full(kNameRoom, L'\0');
    const DWORD n = GetFullPathNameW(wide.c_str(), kNameRoom, full.data(), nullptr);
    if (n == 0 || n >= kNameRoom)
        return wide;
    full.resize(n);
    return full;
}

// The open dialog may change the current folder whatever its flags say; the
// program's current folder stays where it was.
class KeepCurrentFolder {
public:
    KeepCurrentFolder() : folder_(kNameRoom, L'\0') {
        const DWORD n = GetCurrentDirectoryW(kNameRoom, folder_.data());
        folder_.resize(n < kNameRoom ? n : 0);
    }
    ~KeepCurrentFolder() {
        if (!folder_.empty())
            SetCurrentDirectoryW(folder_.c_str());
    }
    KeepCurrentFolder(const KeepCurrentFolder&) = delete;
    KeepCurrentFolder& operator=(const KeepCurrentFolder&) = delete;

private:
    std::wstring folder_;
};

// comdlg32 brings shell32, shlwapi and the print spooler with it: it is
// loaded when a file dialog first opens, not at start-up, and then kept.
struct CommonDialogs {
    decltype(&GetOpenFileNameW) open = nullptr;
    decltype(&GetSaveFileNameW) save = nullptr;
    decltype(&CommDlgExtendedError) lastError = nullptr;
};

template <class Function> Function Entry(HMODULE module, const char* name) {
    // Through a generic function pointer: FARPROC itself casts with a warning.
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

const CommonDialogs& LoadCommonDialogs() {
    static CommonDialogs dialogs;
    if (dialogs.open)
        return dialogs;
    HMODULE module = LoadLibraryExW(L"comdlg32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!module)
        throw EOutOfResources(SysErrorMessage(int(GetLastError())));
    CommonDialogs found;
    found.open = Entry<decltype(found.open)>(module, "GetOpenFileNameW");
    found.save = Entry<decltype(found.save)>(module, "GetSaveFileNameW");
    found.lastError = Entry<decltype(found.lastError)>(module, "CommDlgExtendedError");
    if (!found.open || !found.save || !found.lastError)
        throw EOutOfResources(SysErrorMessage(int(ERROR_PROC_NOT_FOUND)));
    dialogs = found;
    return dialogs;
}

} // namespace

// Shows the dialog; the chosen file's full path, or nothing on cancel. A
// dialog that failed, or a name longer than any path, is reported.
std::optional<AnsiString> NativeRunFileDialog(TNativeWindow* owner,
                                              const TFileDialogRequest& d) {
    const std::wstring title = WideFromUtf8(d.Title);
    const std::wstring filter = FilterOf(d.Filters);
    const std::wstring extension = WideFromUtf8(d.DefaultExt);
    const std::wstring folder = FullFolder(d.InitialDir);
    std::wstring name = NameBuffer(win32files::Widen(d.FileName));

    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = WindowOf(owner);
    ofn.lpstrFilter = d.Filters.empty() ? nullptr : filter.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = name.data();
    ofn.nMaxFile = DWORD(name.size());
    ofn.lpstrInitialDir = folder.c_str();
    ofn.lpstrTitle = title.empty() ? nullptr : title.c_str();
    ofn.lpstrDefExt = extension.empty() ? nullptr : extension.c_str();
    // The program keeps no settings and its current folder stays where it was.
    ofn.Flags = OFN_EXPLORER | OFN_NOCHANGEDIR | OFN_DONTADDTORECENT;
    if (d.Options & ofOverwritePrompt)
        ofn.Flags |= OFN_OVERWRITEPROMPT;
    if (d.Options & ofHideReadOnly)
        ofn.Flags |= OFN_HIDEREADONLY;
    if (d.Options & ofFileMustExist)
        ofn.Flags |= OFN_FILEMUSTEXIST;
    if (d.Options & ofEnableSizing)
        ofn.Flags |= OFN_ENABLESIZING;

    const CommonDialogs& dialogs = LoadCommonDialogs();
    const auto show = d.Saving ? dialogs.save : dialogs.open;
    const KeepCurrentFolder keep;
    BOOL chosen = show(&ofn);
    DWORD error = chosen ? 0 : dialogs.lastError();
    if (error == FNERR_INVALIDFILENAME) {
        // A preset name the dialog refuses is left out, not the dialog.
        std::fill(name.begin(), name.end(), L'\0');
        chosen = show(&ofn);
        error = chosen ? 0 : dialogs.lastError();
    }
    const std::optional<std::wstring> path = ChosenName(name, chosen, error);
    if (!path)
        return std::nullopt;
    return Utf8FromWide(WithDefaultExtension(*path, extension, d.Saving));
}

