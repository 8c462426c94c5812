#include "platform/win32/DialogNames.h"

namespace win32dialogs {

namespace {

bool FileExists(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

} // namespace

std::wstring NameBuffer(std::wstring_view preset) {
    std::wstring name(kNameRoom, L'\0');
    if (preset.size() < kNameRoom)
        preset.copy(name.data(), preset.size());
    return name;
}

std::optional<std::wstring> ChosenName(std::wstring_view buffer, bool chosen, DWORD) {
    if (!chosen)
        return std::nullopt;
    return std::wstring(buffer.substr(0, buffer.find(L'\0')));
}

std::wstring WithDefaultExtension(std::wstring path, std::wstring_view extension, bool saving) {
    const size_t base = path.find_last_of(L"\\/") + 1;
    if (!extension.empty() && path.find(L'.', base) == std::wstring::npos &&
        (saving || !FileExists(path)))
        path += L"." + std::wstring(extension);
    return path;
}

} // namespace win32dialogs
