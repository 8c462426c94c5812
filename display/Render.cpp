#include "display/Render.h"

#include "display/RowDrawing.h"

#if defined(__x86_64__)
#include <emmintrin.h>

// Built apart, for processors with 32-byte blocks.
void DrawSegmentRowsAvx2(const uint8_t* source, std::ptrdiff_t sourceStride, uint8_t* destination,
                         std::ptrdiff_t destinationStride, int rows, int pixels, int intensity);
#endif

namespace {

#if defined(__x86_64__)

// ---- 16-byte blocks: every x86-64 processor has them

__m128i Load16(const uint8_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// Bit i set when byte i of the block is not 0.
unsigned NonZero16(__m128i block) {
    return ~unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_setzero_si128()))) & 0xFFFFu;
}

// In every kernel the last block of a row is read overlapping the one before it.
bool HasColourSse2(const uint8_t* source, int bytes) {
    if (bytes < 16)
        return ScalarKernels::HasColour(source, bytes);
    const int last = bytes - 16;
    __m128i any = Load16(source + last), any2 = _mm_setzero_si128();
    int i = 0;
    for (; i + 32 <= last; i += 32) { // two chains keep the loads in flight
        any = _mm_or_si128(any, Load16(source + i));
        any2 = _mm_or_si128(any2, Load16(source + i + 16));
    }
    for (; i < last; i += 16)
        any = _mm_or_si128(any, Load16(source + i));
    return NonZero16(_mm_or_si128(any, any2)) != 0;
}

void ColourSpanSse2(const uint8_t* source, int bytes, int& lo, int& hi) {
    if (bytes < 16)
        return ScalarKernels::ColourSpan(source, bytes, lo, hi);
    lo = bytes;
    hi = 0;
    const int last = bytes - 16;
    for (int i = 0;; i += 16) {
        const int at = Smaller(i, last);
        if (const unsigned colour = NonZero16(Load16(source + at))) {
            lo = Smaller(lo, at + __builtin_ctz(colour));
            hi = Larger(hi, at + 32 - __builtin_clz(colour));
        }
        if (at == last)
            break;
    }
}

// intensity * s / 255 in 16-bit lanes, exact for 0 <= intensity < 255.
__m128i Scaled16(__m128i s16, __m128i k) {
    const __m128i p = _mm_mullo_epi16(s16, k);
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(p, _mm_set1_epi16(1)), _mm_srli_epi16(p, 8)),
                          8);
}

// D + intensity * S / 255, at most 255, for a block.
__m128i DimBlock16(const uint8_t* source, const uint8_t* destination, __m128i k) {
    const __m128i s = Load16(source), zero = _mm_setzero_si128();
    const __m128i add = _mm_packus_epi16(Scaled16(_mm_unpacklo_epi8(s, zero), k),
                                         Scaled16(_mm_unpackhi_epi8(s, zero), k));
    return _mm_adds_epu8(Load16(destination), add);
}

// The overlapping last block is worked out from the row as it was, before
// any block is stored, so no byte is added twice.
void DimRowSse2(const uint8_t* source, uint8_t* destination, int bytes, int intensity) {
    if (bytes < 16)
        return ScalarKernels::DimRow(source, destination, bytes, intensity);
    const __m128i k = _mm_set1_epi16(static_cast<short>(intensity));
    const int last = bytes - 16;
    const __m128i lastBlock = DimBlock16(source + last, destination + last, k);
    for (int i = 0; i < last; i += 16)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + i),
                         DimBlock16(source + i, destination + i, k));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + last), lastBlock);
}

// Lit pixels of a span, five whole pixels (15 bytes) to a block: a pixel is
// copied when any of its three bytes is not 0. Byte j of `any` gathers bytes
// j..j+2; kept at the first byte of each pixel, it is spread over the other
// two. The 16th byte of a block keeps its value and is drawn with the next.
void LightSpanSse2(const uint8_t* source, uint8_t* destination, int lo, int hi) {
    const __m128i firsts = _mm_setr_epi8(-1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, 0);
    const __m128i zero = _mm_setzero_si128(), ones = _mm_set1_epi8(-1);
    int i = lo;
    for (; i + 16 <= hi; i += 15) {
        const __m128i s = Load16(source + i), d = Load16(destination + i);
        const __m128i colour = _mm_xor_si128(_mm_cmpeq_epi8(s, zero), ones);
        __m128i lit = _mm_or_si128(colour, _mm_or_si128(_mm_srli_si128(colour, 1),
                                                        _mm_srli_si128(colour, 2)));
        lit = _mm_and_si128(lit, firsts);
        lit = _mm_or_si128(lit, _mm_or_si128(_mm_slli_si128(lit, 1), _mm_slli_si128(lit, 2)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + i),
                         _mm_or_si128(_mm_and_si128(lit, s), _mm_andnot_si128(lit, d)));
    }
    LightSpan(source, destination, i, hi);
}

struct Sse2Kernels {
    static bool HasColour(const uint8_t* s, int n) { return HasColourSse2(s, n); }
    static void ColourSpan(const uint8_t* s, int n, int& lo, int& hi) {
        ColourSpanSse2(s, n, lo, hi);
    }
    static void DimRow(const uint8_t* s, uint8_t* d, int n, int k) { DimRowSse2(s, d, n, k); }
};

// Asked once: the processor does not change while the program runs. This runs
// among the static initialisers, possibly before the runtime has looked at the
// processor, so it asks it first.
const bool kHasAvx2 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}();

#endif // __x86_64__

TRowKernels BestKernels() {
#if defined(__x86_64__)
    return kHasAvx2 ? TRowKernels::Avx2 : TRowKernels::Sse2;
#else
    return TRowKernels::Scalar;
#endif
}

} // namespace

bool RowKernelsAvailable(TRowKernels kernels) {
    return kernels <= BestKernels();
}

void DrawSegmentRowsWith(TRowKernels kernels, const uint8_t* source, std::ptrdiff_t sourceStride,
                         uint8_t* destination, std::ptrdiff_t destinationStride, int rows,
                         int pixels, int intensity) {
    switch (kernels) {
#if defined(__x86_64__)
    case TRowKernels::Avx2:
        return DrawSegmentRowsAvx2(source, sourceStride, destination, destinationStride, rows,
                                   pixels, intensity);
    case TRowKernels::Sse2:
        return DrawRows<Sse2Kernels>(source, sourceStride, destination, destinationStride, rows,
                                     pixels, intensity);
#endif
    default:
        return DrawRows<ScalarKernels>(source, sourceStride, destination, destinationStride, rows,
                                       pixels, intensity);
    }
}

void DrawSegmentRows(const uint8_t* source, std::ptrdiff_t sourceStride, uint8_t* destination,
                     std::ptrdiff_t destinationStride, int rows, int pixels, int intensity) {
    DrawSegmentRowsWith(BestKernels(), source, sourceStride, destination, destinationStride, rows,
                        pixels, intensity);
}

TRowSpan FindRowSpan(const uint8_t* row, int bytes) {
    int lo, hi;
    ScalarKernels::ColourSpan(row, bytes, lo, hi);
    if (lo >= hi)
        return {};
    return {lo - lo % 3, hi + (3 - hi % 3) % 3};
}

// Dimmed spans are worked in blocks where the processor has them; a black
// byte inside a span adds nothing.
void DrawSegmentSpans(const uint8_t* source, std::ptrdiff_t sourceStride, uint8_t* destination,
                      std::ptrdiff_t destinationStride, const TRowSpan* spans, int rows,
                      int intensity) {
    for (int r = 0; r < rows; ++r, source += sourceStride, destination += destinationStride) {
        const TRowSpan span = spans[r];
        if (span.Lo >= span.Hi)
            continue;
#if defined(__x86_64__)
        if (intensity >= 255)
            LightSpanSse2(source, destination, span.Lo, span.Hi);
        else
            DimRowSse2(source + span.Lo, destination + span.Lo, span.Hi - span.Lo, intensity);
#else
        if (intensity >= 255)
            LightSpan(source, destination, span.Lo, span.Hi);
        else
            DimSpan(source, destination, span.Lo, span.Hi, intensity);
#endif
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
    if (v == 0 || v > 8) // a map holds nothing else; anything else is no segment
        return std::nullopt;
    return TSegmentHit{d, v - 1};
}
