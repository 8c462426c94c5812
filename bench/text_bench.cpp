// The line scanner and the hexadecimal digits of a frame line, each against
// the plain way the C and C++ libraries offer, to tell whether the code of
// their own is worth keeping.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string>

#include "platform/SysUtils.h"
#include "platform/TextLines.h"

namespace {

// A million lines of a sequence file, CR LF ended (38 MB).
const std::string& Text() {
    static const std::string text = [] {
        std::string made;
        for (unsigned i = 0; i < 1000000; ++i) {
            made += "db #";
            made += IntToHex(i & 0xFF, 2);
            made += ",#00,#3F,#06,#5B,#4F,#66,#6D,#7D\r\n";
        }
        return made;
    }();
    return text;
}

template <class Find> void Scan(benchmark::State& state, Find find) {
    const std::string& text = Text();
    for (auto _ : state) {
        size_t lines = 0;
        const char* p = text.data();
        const char* const end = p + text.size();
        while (p < end) {
            p = find(p, end);
            ++lines;
            p += p < end && *p == '\r';
            p += p < end && *p == '\n';
        }
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

// The program's scanner: CR, LF or a zero byte, 16 bytes at a time.
void FindLineEndSse2(benchmark::State& state) {
    Scan(state, FindLineEnd);
}
BENCHMARK(FindLineEndSse2)->Unit(benchmark::kMillisecond);

// The same three bytes found one byte at a time.
void FindLineEndBytes(benchmark::State& state) {
    Scan(state, [](const char* p, const char* end) {
        while (p < end && *p != '\r' && *p != '\n' && *p != '\0')
            ++p;
        return p;
    });
}
BENCHMARK(FindLineEndBytes)->Unit(benchmark::kMillisecond);

// memchr finds one byte: a line end is the nearest of an LF, a CR and a
// zero byte, each searched for up to the nearest found so far.
const char* FindLineEndByMemchr(const char* p, const char* end) {
    const char* stop = end;
    for (const int c : {'\n', '\r', '\0'})
        if (const void* at = std::memchr(p, c, size_t(stop - p)))
            stop = static_cast<const char*>(at);
    return stop;
}
void FindLineEndMemchr(benchmark::State& state) {
    Scan(state, FindLineEndByMemchr);
}
BENCHMARK(FindLineEndMemchr)->Unit(benchmark::kMillisecond);

// One line of 64 MB: the scanner's longest run.
void LongLine(benchmark::State& state, const char* (*find)(const char*, const char*)) {
    const std::string line(size_t(64) << 20, 'x');
    for (auto _ : state)
        benchmark::DoNotOptimize(find(line.data(), line.data() + line.size()));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(line.size()));
}
BENCHMARK_CAPTURE(LongLine, Sse2, FindLineEnd)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LongLine, Memchr, FindLineEndByMemchr)->Unit(benchmark::kMillisecond);

// The nine bytes of a frame line in two upper-case digits each.
void HexIntToHex(benchmark::State& state) {
    unsigned value = 0;
    for (auto _ : state) {
        std::string line;
        for (int i = 0; i < 9; ++i)
            line += IntToHex((value + unsigned(i)) & 0xFF, 2);
        benchmark::DoNotOptimize(line.data());
        ++value;
    }
}
BENCHMARK(HexIntToHex);

void HexToChars(benchmark::State& state) {
    unsigned value = 0;
    for (auto _ : state) {
        std::string line;
        for (int i = 0; i < 9; ++i) {
            char digits[2] = {'0', '0'};
            const unsigned byte = (value + unsigned(i)) & 0xFF;
            char* at = digits + (byte < 16);
            std::to_chars(at, digits + 2, byte, 16);
            std::transform(digits, digits + 2, digits, [](char c) { return char(std::toupper(c)); });
            line.append(digits, 2);
        }
        benchmark::DoNotOptimize(line.data());
        ++value;
    }
}
BENCHMARK(HexToChars);

} // namespace
