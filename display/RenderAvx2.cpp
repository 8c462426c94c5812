// The row drawing for processors with 32-byte blocks; this file alone is
// built for them, and is only called where the processor has them.
#include <immintrin.h>

#include "display/RowDrawing.h"

namespace {

__m256i Load32(const uint8_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// Bit i set when byte i of the block is not 0.
unsigned NonZero32(__m256i block) {
    return ~unsigned(_mm256_movemask_epi8(_mm256_cmpeq_epi8(block, _mm256_setzero_si256())));
}

// intensity * s / 255 in 16-bit lanes, exact for 0 <= intensity < 255.
__m256i Scaled(__m256i s16, __m256i k) {
    const __m256i p = _mm256_mullo_epi16(s16, k);
    return _mm256_srli_epi16(
        _mm256_add_epi16(_mm256_add_epi16(p, _mm256_set1_epi16(1)), _mm256_srli_epi16(p, 8)), 8);
}

// D + intensity * S / 255, at most 255. Unpacking and packing work within
// each 16-byte half alike, so the bytes come back in their order.
__m256i DimBlock(const uint8_t* source, const uint8_t* destination, __m256i k) {
    const __m256i s = Load32(source), zero = _mm256_setzero_si256();
    const __m256i add = _mm256_packus_epi16(Scaled(_mm256_unpacklo_epi8(s, zero), k),
                                            Scaled(_mm256_unpackhi_epi8(s, zero), k));
    return _mm256_adds_epu8(Load32(destination), add);
}

// In every kernel the last block of a row is read overlapping the one before it.
struct Avx2Kernels {
    static bool HasColour(const uint8_t* source, int bytes) {
        if (bytes < 32)
            return ScalarKernels::HasColour(source, bytes);
        const int last = bytes - 32;
        __m256i any = Load32(source + last);
        for (int i = 0; i < last; i += 32)
            any = _mm256_or_si256(any, Load32(source + i));
        return !_mm256_testz_si256(any, any);
    }

    static void ColourSpan(const uint8_t* source, int bytes, int& lo, int& hi) {
        if (bytes < 32)
            return ScalarKernels::ColourSpan(source, bytes, lo, hi);
        lo = bytes;
        hi = 0;
        const int last = bytes - 32;
        for (int i = 0;; i += 32) {
            const int at = Smaller(i, last);
            if (const unsigned colour = NonZero32(Load32(source + at))) {
                lo = Smaller(lo, at + __builtin_ctz(colour));
                hi = Larger(hi, at + 32 - __builtin_clz(colour));
            }
            if (at == last)
                break;
        }
    }

    // The overlapping last block is worked out from the row as it was, before
    // any block is stored, so no byte is added twice.
    static void DimRow(const uint8_t* source, uint8_t* destination, int bytes, int intensity) {
        if (bytes < 32)
            return ScalarKernels::DimRow(source, destination, bytes, intensity);
        const __m256i k = _mm256_set1_epi16(static_cast<short>(intensity));
        const int last = bytes - 32;
        const __m256i lastBlock = DimBlock(source + last, destination + last, k);
        for (int i = 0; i < last; i += 32)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(destination + i),
                                DimBlock(source + i, destination + i, k));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(destination + last), lastBlock);
    }
};

} // namespace

void DrawSegmentRowsAvx2(const uint8_t* source, std::ptrdiff_t sourceStride, uint8_t* destination,
                         std::ptrdiff_t destinationStride, int rows, int pixels, int intensity) {
    DrawRows<Avx2Kernels>(source, sourceStride, destination, destinationStride, rows, pixels,
                          intensity);
}
