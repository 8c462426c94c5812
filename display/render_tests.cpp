#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "display/Render.h"

namespace {

using Row = std::vector<uint8_t>;

Row Pixels(std::initializer_list<std::array<uint8_t, 3>> bgr) {
    Row row;
    for (const auto& p : bgr)
        row.insert(row.end(), p.begin(), p.end());
    return row;
}

TEST(DrawSegmentRows, BlendsByTheIntensity) {
    struct Case {
        const char* what;
        std::array<uint8_t, 3> destination, source;
        int intensity;
        std::array<uint8_t, 3> result;
    } cases[] = {
        {"dim body over base", {2, 0, 64}, {0, 0, 255}, 64, {2, 0, 128}},
        {"dim edge over base", {2, 0, 64}, {0, 0, 132}, 64, {2, 0, 97}},
        {"sum above 255 saturates", {0, 0, 200}, {0, 0, 255}, 254, {0, 0, 255}},
        {"every channel blends", {10, 20, 30}, {255, 128, 1}, 64, {74, 52, 30}},
        {"lit copies the source", {2, 0, 64}, {1, 0, 250}, 255, {1, 0, 250}},
        {"above 255 copies too", {2, 0, 64}, {0, 1, 7}, 300, {0, 1, 7}},
        {"a red of 1 is drawn", {9, 9, 9}, {0, 0, 1}, 255, {0, 0, 1}},
        {"black leaves it alone when lit", {2, 0, 64}, {0, 0, 0}, 255, {2, 0, 64}},
        {"black leaves it alone when dim", {2, 0, 64}, {0, 0, 0}, 64, {2, 0, 64}},
    };
    for (const Case& c : cases) {
        Row destination = Pixels({c.destination});
        const Row source = Pixels({c.source});
        DrawSegmentRows(source.data(), 0, destination.data(), 0, 1, 1, c.intensity);
        EXPECT_EQ(destination, Pixels({c.result})) << c.what;
    }
}

std::vector<TRowKernels> AvailableKernels() {
    std::vector<TRowKernels> all;
    for (TRowKernels k : {TRowKernels::Scalar, TRowKernels::Sse2, TRowKernels::Avx2})
        if (RowKernelsAvailable(k))
            all.push_back(k);
    return all;
}

std::string Name(TRowKernels k) {
    return k == TRowKernels::Scalar ? " (plain)" : k == TRowKernels::Sse2 ? " (SSE2)" : " (AVX2)";
}

// Draws `rows` rows of `width` pixels, kept one after the other.
void DrawRowsOf(TRowKernels k, const Row& source, Row& destination, int rows, int intensity) {
    const int width = int(source.size()) / 3 / rows;
    DrawSegmentRowsWith(k, source.data(), 3 * width, destination.data(), 3 * width, rows, width,
                        intensity);
}

// Black runs are skipped in blocks; pixels at any column, alone or as the
// ends of a span, must be found and drawn whole, by every build of the code.
TEST(DrawSegmentRows, FindsPixelsAtEveryColumn) {
    constexpr int width = 45;
    for (TRowKernels k : AvailableKernels())
        for (int first = 0; first < width; ++first)
            for (int last : {first, width - 1 - first})
                for (int channel = 0; channel < 3; ++channel) {
                    if (last < first)
                        continue;
                    Row source(3 * width, 0);
                    source[3 * first + channel] = 200;
                    source[3 * last + (2 - channel)] = 100;
                    Row litExpected(3 * width, 7), dimExpected(3 * width, 7);
                    for (int px : {first, last})
                        for (int ch = 0; ch < 3; ++ch) {
                            const uint8_t s = source[3 * px + ch];
                            litExpected[3 * px + ch] = s;
                            dimExpected[3 * px + ch] = uint8_t(7 + 64 * s / 255);
                        }
                    Row lit(3 * width, 7), dim(3 * width, 7);
                    DrawRowsOf(k, source, lit, 1, 255);
                    DrawRowsOf(k, source, dim, 1, 64);
                    ASSERT_EQ(lit, litExpected)
                        << first << ".." << last << " channel " << channel << Name(k);
                    ASSERT_EQ(dim, dimExpected)
                        << first << ".." << last << " channel " << channel << Name(k);
                }
}

// Rows wide enough to be drawn in blocks give, byte for byte, what the pixel
// rule gives, for every source and destination value, in every build; rows
// of several widths, black rows among them, are drawn in one call.
TEST(DrawSegmentRows, WholeCellsAreExactForEveryValue) {
    for (int width : {45, 11, 5, 3}) {
        const int bytes = 3 * width, rows = 70;
        for (int intensity : {0, 1, 64, 128, 254, 255, 300}) {
            Row source(size_t(bytes) * rows), start(source.size()), expected(source.size());
            for (size_t b = 0; b < source.size(); ++b) {
                const size_t n = (b * 7919 + size_t(intensity)) % (256 * 256);
                const bool blackRow = (b / size_t(bytes)) % 3 == 1;
                source[b] = blackRow ? 0 : uint8_t(n % 256);
                start[b] = uint8_t(n / 256);
            }
            for (size_t px = 0; px < source.size() / 3; ++px) {
                const uint8_t* s = &source[3 * px];
                const bool black = (s[0] | s[1] | s[2]) == 0;
                for (int ch = 0; ch < 3; ++ch) {
                    const int d = start[3 * px + size_t(ch)];
                    expected[3 * px + size_t(ch)] =
                        black              ? uint8_t(d)
                        : intensity >= 255 ? s[ch]
                                           : uint8_t(std::min(255, d + intensity * s[ch] / 255));
                }
            }
            for (TRowKernels k : AvailableKernels()) {
                Row destination = start;
                DrawRowsOf(k, source, destination, rows, intensity);
                ASSERT_EQ(destination, expected)
                    << "width " << width << " intensity " << intensity << Name(k);
            }
        }
    }
}

// Drawing only the spans FindRowSpan gives draws the pixels the whole rows
// do: cells mostly black, with colour runs of every length at every column
// (whole blocks, partial ones, a lone pixel, a row's ends).
TEST(DrawSegmentSpans, DrawWhatWholeRowsDraw) {
    for (int width : {45, 11, 6, 5, 1}) {
        const int bytes = 3 * width, rows = 4 * width;
        Row source(size_t(bytes) * size_t(rows)), start(source.size());
        for (int r = 0; r < rows; ++r) {
            const int from = r % width, length = (r / width) * (r % 7) % (width + 1);
            for (int px = from; px < std::min(width, from + length); ++px)
                for (int ch = 0; ch < 3; ++ch) // a black channel now and then
                    source[size_t(r * bytes + 3 * px + ch)] = uint8_t((px * 31 + ch * 7 + r) % 5 * 60);
            for (int b = 0; b < bytes; ++b)
                start[size_t(r * bytes + b)] = uint8_t((r * 13 + b * 29) % 256);
        }
        std::vector<TRowSpan> spans;
        for (int r = 0; r < rows; ++r)
            spans.push_back(FindRowSpan(source.data() + size_t(r * bytes), bytes));
        for (int intensity : {0, 64, 254, 255}) {
            Row expected = start, drawn = start;
            DrawSegmentRows(source.data(), bytes, expected.data(), bytes, rows, width, intensity);
            DrawSegmentSpans(source.data(), bytes, drawn.data(), bytes, spans.data(), rows,
                             intensity);
            ASSERT_EQ(drawn, expected) << "width " << width << " intensity " << intensity;
        }
    }
}

// A 3 x 2 map: values by position, 0 = no segment; 9 is no value a map holds.
const uint8_t kMap[2][3] = {{1, 0, 8}, {0, 7, 9}};

std::optional<TSegmentHit> Hit(int x, int y) {
    return HitTest(x, y, 3, 2, [](int r) { return kMap[r]; });
}

TEST(HitTest, FindsDigitAndSegmentInsideTheRectangles) {
    struct Case {
        int x, y;
        std::optional<TSegmentHit> hit;
    } cases[] = {
        {25, 35, TSegmentHit{0, 0}}, // map (0,0) of digit 0
        {27, 35, TSegmentHit{0, 7}}, // map (2,0)
        {26, 36, TSegmentHit{0, 6}}, // map (1,1)
        {25 + 68 * 8 + 2, 35, TSegmentHit{8, 7}},
        {25 + 68 * 3, 35, TSegmentHit{3, 0}},
        {26, 35, std::nullopt}, // map value 0
        {27, 36, std::nullopt}, // map value 9
        {28, 35, std::nullopt}, // right of the map's width
        {25, 37, std::nullopt}, // below the map's height
        {24, 35, std::nullopt}, // left margin: negative remainder
        {0, 35, std::nullopt},
        {-40, 35, std::nullopt},         // (X - 25) / 68 truncates to 0, remainder negative
        {-200, 35, std::nullopt},        // digit -3
        {25 + 68 * 9, 35, std::nullopt}, // no digit 9
        {25, 34, std::nullopt},          // above the digits
        {25, 35 + 70, std::nullopt},     // below the 70 rows
        {25, -5, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto hit = Hit(c.x, c.y);
        ASSERT_EQ(hit.has_value(), c.hit.has_value()) << c.x << "," << c.y;
        if (hit) {
            EXPECT_EQ(hit->Digit, c.hit->Digit) << c.x << "," << c.y;
            EXPECT_EQ(hit->Segment, c.hit->Segment) << c.x << "," << c.y;
        }
    }
}

} // namespace
