// The line scanner under reading: where a line of a text ends, and its lines
// one by one, without copying them.
#pragma once

#include <cstddef>
#include <string_view>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The first CR, LF or zero byte in [p, end), or end; 16 bytes at a time
// where the processor has 16-byte blocks. It looks for the three bytes in
// one pass; memchr finds one, and three of them took 10 % longer over a
// million-line file and twice as long over one long line (bench/text_bench.cpp).
inline const char* FindLineEnd(const char* p, const char* end) {
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n'), zero = _mm_setzero_si128();
    for (; end - p >= 16; p += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const int hits = _mm_movemask_epi8(
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(block, cr), _mm_cmpeq_epi8(block, lf)),
                         _mm_cmpeq_epi8(block, zero)));
        if (hits != 0)
            return p + __builtin_ctz(unsigned(hits));
    }
#endif
    while (p < end && *p != '\r' && *p != '\n' && *p != '\0')
        ++p;
    return p;
}

// Calls line(std::string_view) for each line of a text: a zero byte ends the
// text; CR LF, LF and CR each end one line; a line end at the very end adds no
// empty line; LF CR and CR CR end a line and then an empty one. Nothing is
// trimmed or converted.
template <class LineFn> void ForEachTextLine(std::string_view text, LineFn&& line) {
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end && *p != '\0') {
        const char* stop = FindLineEnd(p, end);
        line(std::string_view(p, size_t(stop - p)));
        p = stop;
        if (p < end && *p == '\r')
            ++p;
        if (p < end && *p == '\n')
            ++p;
    }
}

// The number of lines ForEachTextLine finds.
inline size_t CountTextLines(std::string_view text) {
    size_t n = 0;
    ForEachTextLine(text, [&n](std::string_view) { ++n; });
    return n;
}
