// Pixel work of the display on plain byte rows (24-bit rows are blue, green, red).
#pragma once

#include <cstddef>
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

// Draws the rows of a segment cell over rows of the display: row r of the
// cell starts at source + r * sourceStride and is drawn over the row at
// destination + r * destinationStride. Black source pixels leave the
// destination alone. An intensity of 255 or more copies the source pixel;
// below it, each channel becomes D + intensity * S / 255 (integer arithmetic,
// written as 255 when it exceeds 255).
void DrawSegmentRows(const uint8_t* source, std::ptrdiff_t sourceStride, uint8_t* destination,
                     std::ptrdiff_t destinationStride, int rows, int pixels, int intensity);

// The bytes [Lo, Hi) of a row that hold its colour, whole pixels; Lo == Hi
// when it holds none.
struct TRowSpan {
    int Lo = 0, Hi = 0;
};
TRowSpan FindRowSpan(const uint8_t* row, int bytes);
// DrawSegmentRows for rows whose colour is known to lie in spans[r]: the same
// pixels, with nothing outside the spans read.
void DrawSegmentSpans(const uint8_t* source, std::ptrdiff_t sourceStride, uint8_t* destination,
                      std::ptrdiff_t destinationStride, const TRowSpan* spans, int rows,
                      int intensity);

// The instruction sets the row drawing is built for. DrawSegmentRows uses the
// best one the processor has; all of them give the same pixels.
enum class TRowKernels { Scalar, Sse2, Avx2 };
bool RowKernelsAvailable(TRowKernels kernels);
void DrawSegmentRowsWith(TRowKernels kernels, const uint8_t* source, std::ptrdiff_t sourceStride,
                         uint8_t* destination, std::ptrdiff_t destinationStride, int rows,
                         int pixels, int intensity);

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
