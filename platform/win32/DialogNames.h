// The file name a common file dialog starts with and the one it gives back.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace win32dialogs {

// Room for the longest path the system takes.
constexpr DWORD kNameRoom = 32768;

// The buffer the dialog shows its first name from and writes the chosen
// name into.
std::wstring NameBuffer(std::wstring_view preset);

// The dialog's answer: the chosen name, or nothing when none was chosen.
std::optional<std::wstring> ChosenName(std::wstring_view buffer, bool chosen, DWORD error);

// A name typed without an extension gets the default one. Windows adds it
// itself; Wine's open dialog adds it only when that file exists. A file
// that exists under the name as chosen is opened as it is.
std::wstring WithDefaultExtension(std::wstring path, std::wstring_view extension, bool saving);

} // namespace win32dialogs
