// The rule of platform/SystemText.h in Windows' wide strings, for the
// layer's Win32 sources: each kind of the program's text becomes UTF-16 only
// through these.
#pragma once

#include <string>
#include <string_view>

#include "platform/SystemText.h"

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows' wide characters are UTF-16");

inline std::wstring WideOf(const TSystemText& text) {
    return std::wstring(reinterpret_cast<const wchar_t*>(text.data()), text.size());
}
inline std::u16string_view SystemView(std::wstring_view text) {
    return {reinterpret_cast<const char16_t*>(text.data()), text.size()};
}

// A message, caption or title (TextToSystem).
inline std::wstring WideFromUtf8(std::string_view text) {
    return WideOf(TextToSystem(text));
}
// The system's text back, or a name it gives: both UTF-8 by one rule
// (TextFromSystem, NameFromSystem).
inline std::string Utf8FromWide(std::wstring_view text) {
    return TextFromSystem(SystemView(text));
}
// A line's bytes as the list shows them (LineToSystem).
inline std::wstring WideFromLine(std::string_view bytes) {
    return WideOf(LineToSystem(bytes));
}
