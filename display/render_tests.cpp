#include <gtest/gtest.h>

#include <algorithm>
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

TEST(DrawSegmentRow, BlendsByTheIntensity) {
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
        DrawSegmentRow(source.data(), destination.data(), 1, c.intensity);
        EXPECT_EQ(destination, Pixels({c.result})) << c.what;
    }
}

// Black runs are skipped in blocks; pixels at any column, alone or as the
// ends of a span, must be found and drawn whole.
TEST(DrawSegmentRow, FindsPixelsAtEveryColumn) {
    constexpr int width = 45;
    for (int first = 0; first < width; ++first)
        for (int last : {first, width - 1 - first})
            for (int channel = 0; channel < 3; ++channel) {
                if (last < first)
                    continue;
                Row source(3 * width, 0);
                source[3 * first + channel] = 200;
                source[3 * last + (2 - channel)] = 100;
                Row lit(3 * width, 7), dim(3 * width, 7);
                DrawSegmentRow(source.data(), lit.data(), width, 255);
                DrawSegmentRow(source.data(), dim.data(), width, 64);
                Row litExpected(3 * width, 7), dimExpected(3 * width, 7);
                for (int px : {first, last})
                    for (int ch = 0; ch < 3; ++ch) {
                        const uint8_t s = source[3 * px + ch];
                        litExpected[3 * px + ch] = s;
                        dimExpected[3 * px + ch] = uint8_t(7 + 64 * s / 255);
                    }
                ASSERT_EQ(lit, litExpected) << first << ".." << last << " channel " << channel;
                ASSERT_EQ(dim, dimExpected) << first << ".." << last << " channel " << channel;
            }
}

// Rows wide enough to be drawn in blocks give, byte for byte, what the
// pixel rule gives, for every source and destination value.
TEST(DrawSegmentRow, WholeRowsAreExactForEveryValue) {
    constexpr int width = 45, bytes = 3 * width;
    for (int intensity : {0, 1, 64, 128, 254, 255, 300}) {
        for (int start = 0; start < 256 * 256; start += bytes) {
            Row source(bytes), destination(bytes), expected(bytes);
            for (int b = 0; b < bytes; ++b) {
                const int n = (start + b) % (256 * 256);
                source[b] = uint8_t(n % 256);
                destination[b] = uint8_t(n / 256);
            }
            for (int px = 0; px < width; ++px) {
                const uint8_t* s = &source[3 * px];
                for (int ch = 0; ch < 3; ++ch) {
                    const int d = destination[3 * px + ch];
                    const bool black = (s[0] | s[1] | s[2]) == 0;
                    expected[3 * px + ch] =
                        black              ? uint8_t(d)
                        : intensity >= 255 ? s[ch]
                                           : uint8_t(std::min(255, d + intensity * s[ch] / 255));
                }
            }
            DrawSegmentRow(source.data(), destination.data(), width, intensity);
            ASSERT_EQ(destination, expected) << "intensity " << intensity << " from " << start;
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
