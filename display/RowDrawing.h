// Drawing segment rows, shared by the builds of the row code for each
// instruction set. Everything here has internal linkage, and nothing from the
// standard library is used, so a build for one instruction set never lends
// its code to another.
#pragma once

#include <cstddef>
#include <cstdint>

namespace {

inline int Smaller(int a, int b) {
    return a < b ? a : b;
}
inline int Larger(int a, int b) {
    return a > b ? a : b;
}

// Without a branch per pixel: a segment's edge would mislead the processor's
// guesses at every row.
inline void LightSpan(const uint8_t* source, uint8_t* destination, int lo, int hi) {
    for (int i = lo; i < hi; i += 3) {
        const uint8_t* s = source + i;
        uint8_t* d = destination + i;
        const uint8_t keep = static_cast<uint8_t>(((s[0] | s[1] | s[2]) == 0) ? 0xFF : 0);
        d[0] = static_cast<uint8_t>((d[0] & keep) | s[0]);
        d[1] = static_cast<uint8_t>((d[1] & keep) | s[1]);
        d[2] = static_cast<uint8_t>((d[2] & keep) | s[2]);
    }
}

// Channel by channel: a black pixel, or a channel of 0, adds nothing, so no
// pixel needs a test of its own.
inline void DimSpan(const uint8_t* source, uint8_t* destination, int lo, int hi, int intensity) {
    for (int i = lo; i < hi; ++i) {
        const int value = destination[i] + intensity * source[i] / 255;
        destination[i] = static_cast<uint8_t>(value > 255 ? 255 : value);
    }
}

// Byte by byte, for any processor and for rows too short for blocks.
struct ScalarKernels {
    static bool HasColour(const uint8_t* source, int bytes) {
        uint8_t any = 0;
        for (int i = 0; i < bytes; ++i)
            any |= source[i];
        return any != 0;
    }
    // The bytes [lo, hi) that hold colour; lo >= hi in a row that holds none.
    static void ColourSpan(const uint8_t* source, int bytes, int& lo, int& hi) {
        lo = 0;
        hi = bytes;
        while (lo < bytes && source[lo] == 0)
            ++lo;
        while (hi > lo && source[hi - 1] == 0)
            --hi;
    }
    static void DimRow(const uint8_t* source, uint8_t* destination, int bytes, int intensity) {
        DimSpan(source, destination, 0, bytes, intensity);
    }
};

// A segment cell is mostly black, so drawing one is mostly finding the rows,
// and the part of a row, that hold colour. Lit rows copy the pixels of that
// part; dimmed rows are worked whole, since a black byte adds nothing.
template <class K>
void DrawRows(const uint8_t* source, std::ptrdiff_t sourceStride, uint8_t* destination,
              std::ptrdiff_t destinationStride, int rows, int pixels, int intensity) {
    const int bytes = 3 * pixels;
    for (int r = 0; r < rows; ++r, source += sourceStride, destination += destinationStride) {
        if (intensity >= 255) {
            int lo, hi;
            K::ColourSpan(source, bytes, lo, hi);
            if (lo < hi)
                LightSpan(source, destination, lo - lo % 3, hi + (3 - hi % 3) % 3);
        } else if (K::HasColour(source, bytes)) {
            K::DimRow(source, destination, bytes, intensity);
        }
    }
}

} // namespace
