// The file name a common file dialog starts with and the one it gives back.
// The buffer between them takes the longest path the system takes, and a
// name is never cut: a preset that does not fit is left out, and a chosen
// name that did not fit is reported.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/win32/WindowsHeaders.h"

namespace win32dialogs {

// Room for the longest path the system takes, 32,767 characters, and the
// zero that ends it.
constexpr DWORD kNameRoom = 32768;

// The buffer the dialog shows its first name from and writes the chosen
// name into, kNameRoom characters: `preset` whole and zeros after it, or
// zeros only when it is longer than any path (the dialog then starts with
// no name, as it does with one it refuses).
std::wstring NameBuffer(std::wstring_view preset);

// The dialog's answer, from its buffer, whether it returned TRUE and its
// extended error (CommDlgExtendedError) when it did not: the chosen name,
// or nothing when the user cancelled. A name the buffer could not hold
// (FNERR_BUFFERTOOSMALL, or no zero ending it) and any failure of the
// dialog are thrown as an Exception, never taken for a cancel or cut.
std::optional<std::wstring> ChosenName(std::wstring_view buffer, bool chosen, DWORD error);

// A name typed without an extension gets the default one. Windows adds it
// itself; Wine's open dialog adds it only when that file exists. A file
// that exists under the name as chosen is opened as it is, also past
// MAX_PATH.
std::wstring WithDefaultExtension(std::wstring path, std::wstring_view extension, bool saving);

} // namespace win32dialogs
