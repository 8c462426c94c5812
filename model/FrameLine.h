// The text form of one frame: "db #3F,#06,#5B,#4F,#66,#6D,#7D,#07,#FF".
#pragma once

#include <cstdint>

#include "platform/SysUtils.h"

inline constexpr int FrameSize = 9;

// Nine zero bytes in canonical form.
inline constexpr const char* BlankFrameLine = "db #00,#00,#00,#00,#00,#00,#00,#00,#00";

// The value of two hexadecimal characters at p; a character that is no
// hexadecimal digit (either case) counts as 0 for its own half.
int HexPairValue(const char* p);

// The canonical line of nine bytes: "db ", then "#HH" per byte, "," between.
AnsiString FormatFrameLine(const uint8_t bytes[FrameSize]);

// Reads byte i from columns 4 + 4i and 5 + 4i of any line; columns beyond its
// end count as no digit. Nothing else of the line matters and no line is refused.
void ParseFrameLine(const AnsiString& line, uint8_t bytes[FrameSize]);
