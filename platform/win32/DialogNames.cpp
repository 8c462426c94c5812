/*
 * Prepares the name buffer for a file dialog and sorts the dialog's result into a path, a cancel
 * or an exception. NativeRunFileDialog fills the buffer with NameBuffer, shows the dialog on it,
 * reads it with ChosenName and passes a chosen path through WithDefaultExtension.
 */
#include "platform/win32/DialogNames.h"

#include <cderr.h>
#include <commdlg.h>

#include <cstdio>

#include "platform/SysUtils.h"
#include "platform/win32/FilePaths.h"

namespace win32dialogs {

namespace {

// By the long form of its path: the program does not declare itself aware
// of long paths, so the short form fails past MAX_PATH.
bool FileExists(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(win32files::AddLongPathPrefix(path).c_str());
    // A folder of that name does not count as a file.
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

[[noreturn]] void ThrowNameTooLong() {
    throw Exception("Cannot use the chosen file. " +
                    SysErrorMessage(int(ERROR_FILENAME_EXCED_RANGE)));
}

} // namespace

std::wstring NameBuffer(std::wstring_view preset) {
    std::wstring name(kNameRoom, L'\0');
    // Strictly less, so at least one zero always follows: 32,767 characters fit, 32,768 do not.
    if (preset.size() < kNameRoom)
        preset.copy(name.data(), preset.size());
    return name;
}

std::optional<std::wstring> ChosenName(std::wstring_view buffer, bool chosen, DWORD error) {
    if (chosen) {
        const size_t end = buffer.find(L'\0');
        if (end == std::wstring_view::npos)
            ThrowNameTooLong();
        return std::wstring(buffer.substr(0, end));
    }
    // A cancel leaves no extended error.
    if (error == 0)
        return std::nullopt;
    if (error == FNERR_BUFFERTOOSMALL)
        ThrowNameTooLong();
    char code[16];
    std::snprintf(code, sizeof code, "0x%04lX", static_cast<unsigned long>(error));
    throw Exception("The file dialog failed (error " + std::string(code) + ")");
}

std::wstring WithDefaultExtension(std::wstring path, std::wstring_view extension, bool saving) {
    // Without a separator, npos + 1 wraps to 0, the whole path. Dots in folders are skipped:
    // "a.b\notes" still gets an extension, "notes." does not.
    const size_t base = path.find_last_of(L"\\/") + 1;
    if (!extension.empty() && path.find(L'.', base) == std::wstring::npos &&
        (saving || !FileExists(path)))
        path += L"." + std::wstring(extension);
    return path;
}

} // namespace win32dialogs
