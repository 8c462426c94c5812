#include "platform/win32/FilePaths.h"

namespace win32files {

std::wstring FullPath(const AnsiString& name) {
    const std::wstring wide = Widen(name);
    if (wide.empty())
        return wide;
    std::wstring full(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = ::GetFullPathNameW(wide.c_str(), DWORD(full.size()), full.data(), nullptr);
        if (n == 0)
            return wide; // the system makes nothing of it; the name as given
        if (n < full.size()) {
            full.resize(n);
            return full;
        }
        full.resize(n);
    }
}

std::wstring AddLongPathPrefix(std::wstring path) {
    // Paths that already name a device or skip the system's parsing stay.
    if (path.size() < MAX_PATH - 12 || path.starts_with(L"\\\\?\\") ||
        path.starts_with(L"\\\\.\\"))
        return path;
    if (path.starts_with(L"\\\\"))
        return L"\\\\?\\UNC\\" + path.substr(2);
    return L"\\\\?\\" + path;
}

std::wstring SystemPath(const AnsiString& name) {
    return AddLongPathPrefix(FullPath(name));
}

} // namespace win32files

AnsiString FullFilePath(const AnsiString& name) {
    return Utf8FromWide(win32files::FullPath(name));
}
