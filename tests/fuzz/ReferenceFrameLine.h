// The frame line written a second way, independently of model/FrameLine, for
// the fuzz programs to check the program against.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "model/FrameLine.h"

namespace reference {

// Value of one character as a hexadecimal digit, 0 for anything else.
inline int DigitValue(unsigned char c) {
    static const char upper[] = "0123456789ABCDEF";
    static const char lower[] = "0123456789abcdef";
    for (int v = 0; v < 16; ++v)
        if (c == static_cast<unsigned char>(upper[v]) || c == static_cast<unsigned char>(lower[v]))
            return v;
    return 0;
}

// Byte i is read from columns 4 + 4i and 5 + 4i; a missing column is no digit.
inline std::vector<uint8_t> ParseLine(std::string_view line) {
    std::vector<uint8_t> bytes(FrameSize);
    for (size_t i = 0; i < FrameSize; ++i) {
        const size_t high = 4 + 4 * i, low = high + 1;
        const int h = high < line.size() ? DigitValue(static_cast<unsigned char>(line[high])) : 0;
        const int l = low < line.size() ? DigitValue(static_cast<unsigned char>(line[low])) : 0;
        bytes[i] = static_cast<uint8_t>(h * 16 + l);
    }
    return bytes;
}

// The canonical line of the bytes.
inline std::string FormatLine(const std::vector<uint8_t>& bytes) {
    std::string line = "db ";
    for (size_t i = 0; i < bytes.size(); ++i) {
        char field[8];
        std::snprintf(field, sizeof field, "#%02X%s", bytes[i], i + 1 < bytes.size() ? "," : "");
        line += field;
    }
    return line;
}

} // namespace reference
