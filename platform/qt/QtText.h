// The rule of platform/SystemText.h in Qt's strings, for the layer's Qt
// sources: each kind of the program's text becomes a QString only here.
#pragma once

#include <QString>

#include "platform/SystemText.h"

inline QString QtString(const TSystemText& text) {
    return QString::fromUtf16(text.data(), qsizetype(text.size()));
}
inline std::u16string_view SystemView(const QString& text) {
    return {reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size())};
}

// A message, caption or title.
inline QString QtText(std::string_view text) {
    return QtString(TextToSystem(text));
}
// A file or folder name.
inline QString QtName(std::string_view name) {
    return QtString(NameToSystem(name));
}
inline AnsiString NameOfQt(const QString& name) {
    return NameFromSystem(SystemView(name));
}
// A line's bytes as the list shows them.
inline QString QtLine(std::string_view bytes) {
    return QtString(LineToSystem(bytes));
}
