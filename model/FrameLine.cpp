/*
 * Turns nine frame bytes into their text line and back. Formatting gives one canonical form, while
 * parsing goes by column position alone and accepts any text.
 */
#include "model/FrameLine.h"

namespace {

int HexDigitValue(unsigned char c) {
    // Folds lower case onto upper; 'g' to 'z' then match neither range and give 0.
    if (c >= 'a' && c <= 'z')
        c = static_cast<unsigned char>(c - 32);
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return 0;
}

} // namespace

int HexPairValue(const char* p) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return HexDigitValue(u[0]) * 16 + HexDigitValue(u[1]);
}

AnsiString FormatFrameLine(const uint8_t bytes[FrameSize]) {
    AnsiString line = "db ";
    line.reserve(38);
    for (int i = 0; i < FrameSize; ++i) {
        line += '#';
        line += IntToHex(bytes[i], 2);
        if (i < FrameSize - 1)
            line += ',';
    }
    return line;
}

void ParseFrameLine(const AnsiString& line, uint8_t bytes[FrameSize]) {
    for (int i = 0; i < FrameSize; ++i) {
        // Skips "db #", then four columns per field: byte 2 is read from columns 12 and 13.
        const size_t column = 4 + 4 * static_cast<size_t>(i);
        // A zero byte stands for a column past the end: it is no hex digit.
        const char pair[2] = {column < line.size() ? line[column] : '\0',
                              column + 1 < line.size() ? line[column + 1] : '\0'};
        bytes[i] = static_cast<uint8_t>(HexPairValue(pair));
    }
}
