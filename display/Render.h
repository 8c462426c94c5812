// Pixel work of the display on plain byte rows (24-bit rows are blue, green, red).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

// Fixed layout of the nine digits on the display bitmap.
inline constexpr int DigitCount = 9;
inline constexpr int DigitPitch = 68;
inline constexpr int DisplayOriginX = 25;
inline constexpr int DisplayOriginY = 35;
// Rows of the display that the mouse can reach a segment in.
inline constexpr int DigitRows = 70;

// Draws one row of a segment cell over a row of the display. Black source
// pixels leave the destination alone. An intensity of 255 or more copies the
// source pixel; below it, each channel becomes D + intensity * S / 255
// (integer arithmetic, written as 255 when it exceeds 255).
void DrawSegmentRow(const uint8_t* source, uint8_t* destination, int pixels, int intensity);

// The segment under a mouse position on the display.
struct TSegmentHit {
    int Digit;   // 0..8, digit 0 leftmost
    int Segment; // 0..7, the bit of the digit's byte
};

// Finds the digit from the fixed layout and the segment from the map, whose
// pixel (c, r) lies over pixel (c, r) of each digit. mapRow(r) gives the index
// bytes of map row r; a value v of 1..8 means segment v - 1, 0 none.
std::optional<TSegmentHit> HitTest(int X, int Y, int mapWidth, int mapHeight,
                                   const std::function<const uint8_t*(int)>& mapRow);
