#include "display/Render.h"

#include <cstring>

namespace {

// Most of a segment cell is black: skip eight such bytes at a time.
bool EightZeroBytes(const uint8_t* p) {
    uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return word == 0;
}

} // namespace

void DrawSegmentRow(const uint8_t* source, uint8_t* destination, int pixels, int intensity) {
    const int bytes = 3 * pixels;
    int i = 0;
    while (i < bytes) {
        // Jump over black runs, landing on a pixel boundary.
        if (i + 24 <= bytes && EightZeroBytes(source + i) && EightZeroBytes(source + i + 8) &&
            EightZeroBytes(source + i + 16)) {
            i += 24;
            continue;
        }
        const uint8_t* s = source + i;
        uint8_t* d = destination + i;
        i += 3;
        if ((s[0] | s[1] | s[2]) == 0)
            continue;
        if (intensity >= 255) {
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
            continue;
        }
        for (int ch = 0; ch < 3; ++ch) {
            const int value = d[ch] + intensity * s[ch] / 255;
            d[ch] = static_cast<uint8_t>(value > 255 ? 255 : value);
        }
    }
}

std::optional<TSegmentHit> HitTest(int X, int Y, int mapWidth, int mapHeight,
                                   const std::function<const uint8_t*(int)>& mapRow) {
    const int r = Y - DisplayOriginY;
    if (r < 0 || r >= DigitRows)
        return std::nullopt;
    const int d = (X - DisplayOriginX) / DigitPitch; // truncates toward zero
    if (d < 0 || d > DigitCount - 1)
        return std::nullopt;
    // Left of digit 0 the remainder is negative.
    const int c = (X - DisplayOriginX) - DigitPitch * d;
    if (c < 0 || c >= mapWidth || r >= mapHeight)
        return std::nullopt;
    const int v = mapRow(r)[c];
    if (v == 0)
        return std::nullopt;
    return TSegmentHit{d, v - 1};
}
