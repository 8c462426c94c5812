#include "display/Render.h"

#include <algorithm>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// Draws the bytes [lo, hi) of a row; lo and hi lie on pixel boundaries.
void DrawSegmentSpan(const uint8_t* source, uint8_t* destination, int lo, int hi, int intensity) {
    if (intensity >= 255) {
        for (int i = lo; i < hi; i += 3) {
            const uint8_t* s = source + i;
            if (s[0] | s[1] | s[2]) {
                destination[i] = s[0];
                destination[i + 1] = s[1];
                destination[i + 2] = s[2];
            }
        }
        return;
    }
    // Channel by channel: a black pixel, or a channel of 0, adds nothing, so
    // no pixel needs a test of its own.
    for (int i = lo; i < hi; ++i) {
        const int value = destination[i] + intensity * source[i] / 255;
        destination[i] = static_cast<uint8_t>(value > 255 ? 255 : value);
    }
}

#ifdef __SSE2__
// intensity * s / 255 for sixteen 16-bit lanes, exact for 0 <= intensity < 255.
inline __m128i Scaled(__m128i s16, __m128i k) {
    const __m128i p = _mm_mullo_epi16(s16, k);
    const __m128i one = _mm_set1_epi16(1);
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(p, one), _mm_srli_epi16(p, 8)), 8);
}

inline __m128i Load(const uint8_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// The dimmed sum of sixteen bytes: D + intensity * S / 255, at most 255.
inline __m128i DimBlock(const uint8_t* source, const uint8_t* destination, __m128i k) {
    const __m128i zero = _mm_setzero_si128(), s = Load(source);
    const __m128i add = _mm_packus_epi16(Scaled(_mm_unpacklo_epi8(s, zero), k),
                                         Scaled(_mm_unpackhi_epi8(s, zero), k));
    return _mm_adds_epu8(Load(destination), add);
}

// Dims a whole row of at least sixteen bytes, sixteen bytes at a time. The
// last block overlaps the one before it; its sums are taken from the row as
// it was, so no byte is added twice.
void DimRow(const uint8_t* source, uint8_t* destination, int bytes, int intensity) {
    const __m128i k = _mm_set1_epi16(static_cast<short>(intensity));
    const int lastBlock = bytes - 16;
    const __m128i last = DimBlock(source + lastBlock, destination + lastBlock, k);
    for (int i = 0; i < lastBlock; i += 16)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + i),
                         DimBlock(source + i, destination + i, k));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + lastBlock), last);
}
#endif

} // namespace

// Most rows of a segment cell are black: a row is first tested whole, sixteen
// bytes at a time, and only the span of a row that holds colour is drawn.
void DrawSegmentRow(const uint8_t* source, uint8_t* destination, int pixels, int intensity) {
    const int bytes = 3 * pixels;
    int lo = bytes, hi = 0; // the bytes with colour lie in [lo, hi)
#ifdef __SSE2__
    if (bytes >= 16) {
        auto block = [source](int at) { return Load(source + at); };
        // The last block is read overlapping the one before it.
        const int lastBlock = bytes - 16;
        __m128i any = block(lastBlock), any2 = _mm_setzero_si128();
        int i = 0;
        for (; i + 32 <= lastBlock; i += 32) { // two chains keep the loads in flight
            any = _mm_or_si128(any, block(i));
            any2 = _mm_or_si128(any2, block(i + 16));
        }
        for (; i < lastBlock; i += 16)
            any = _mm_or_si128(any, block(i));
        any = _mm_or_si128(any, any2);
        const __m128i zero = _mm_setzero_si128();
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(any, zero)) == 0xFFFF)
            return;
        // Dimming needs no span: a black byte adds nothing.
        if (intensity >= 0 && intensity < 255) {
            DimRow(source, destination, bytes, intensity);
            return;
        }
        for (int j = 0;; j += 16) {
            const int at = std::min(j, lastBlock);
            const unsigned colour =
                ~unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(block(at), zero))) & 0xFFFFu;
            if (colour) {
                lo = std::min(lo, at + __builtin_ctz(colour));
                hi = std::max(hi, at + 32 - __builtin_clz(colour));
            }
            if (at == lastBlock)
                break;
        }
    } else
#endif
    {
        for (int i = 0; i < bytes; ++i)
            if (source[i]) {
                lo = std::min(lo, i);
                hi = i + 1;
            }
        if (hi == 0)
            return;
    }
    DrawSegmentSpan(source, destination, lo - lo % 3, hi + (3 - hi % 3) % 3, intensity);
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
    if (v == 0 || v > 8) // a map holds nothing else; anything else is no segment
        return std::nullopt;
    return TSegmentHit{d, v - 1};
}
