// The program's text is 8-bit; Windows speaks UTF-16. Names of files,
// captions and messages are UTF-8 on the program's side.
#pragma once

#include <string>
#include <string_view>

// UTF-8 to UTF-16. Bytes that are no UTF-8 are read in the system's ANSI
// code page instead, so no text turns into nothing.
std::wstring WideFromUtf8(std::string_view text);
// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string Utf8FromWide(std::wstring_view text);
// The system's ANSI code page to UTF-16: how the lines of a list are shown.
std::wstring WideFromAnsi(std::string_view text);
