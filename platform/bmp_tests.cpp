/*
 * Checks ReadBmp against small files built in memory. Bmp writes the headers, a palette for 8-bit
 * pictures, and the rows exactly as given; the tests hand over those bytes whole, altered or cut
 * short. Padding in the two decoding tests is 0xEE, so a pad byte that slipped into Pixels would
 * fail the comparison.
 */
#include <gtest/gtest.h>

#include "platform/BmpFormat.h"

namespace {

// A stored picture of 2 x 2 pixels with rows padded to four bytes.
std::vector<uint8_t> Bmp(int bits, int height, const std::vector<uint8_t>& storedRows,
                         int colours = 0) {
    const uint32_t table = bits == 8 ? 4u * 256 : 0;
    // The file header takes 14 bytes and the info header 40, so pixels start at 54, or at 54 +
    // 1024 = 1078 behind a palette.
    const uint32_t offset = 54 + table;
    const uint32_t size = offset + uint32_t(storedRows.size());
    std::vector<uint8_t> b(offset, 0);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = uint8_t(v >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, size);
    put32(10, offset);
    put32(14, 40);
    put32(18, 2);
    // A negative height means rows stored top down: -2 is written as FE FF FF FF.
    put32(22, uint32_t(height));
    b[26] = 1;
    b[28] = uint8_t(bits);
    put32(46, uint32_t(colours));
    if (bits == 8)
        for (int i = 0; i < 256; ++i)
            put32(54 + 4 * size_t(i), uint32_t(i) << 16 | 0x0102); // r = i, g = 1, b = 2
    b.insert(b.end(), storedRows.begin(), storedRows.end());
    return b;
}

TEST(ReadBmp, TurnsBottomUpRowsTopDownAndDropsPadding) {
    // Stored bottom row first; two pixels of 3 bytes, then 2 pad bytes.
    const auto data = Bmp(24, 2, {1, 2, 3, 4, 5, 6, 0xEE, 0xEE, 7, 8, 9, 10, 11, 12, 0xEE, 0xEE});
    const auto picture = ReadBmp(data.data(), data.size());
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->Width, 2);
    EXPECT_EQ(picture->Height, 2);
    EXPECT_EQ(picture->Pixels, (std::vector<uint8_t>{7, 8, 9, 10, 11, 12, 1, 2, 3, 4, 5, 6}));
}

TEST(ReadBmp, KeepsTopDownRowsAndIndexBytes) {
    const auto data = Bmp(8, -2, {5, 6, 0xEE, 0xEE, 7, 0, 0xEE, 0xEE}, 256);
    const auto picture = ReadBmp(data.data(), data.size());
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->BitsPerPixel, 8);
    EXPECT_EQ(picture->Pixels, (std::vector<uint8_t>{5, 6, 7, 0}));
    EXPECT_EQ(picture->Palette[7], 0x070102u);
}

TEST(ReadBmp, RefusesWhatItCannotRead) {
    const auto good = Bmp(24, 2, std::vector<uint8_t>(16, 0));
    struct Case {
        const char* what;
        size_t at;
        uint8_t value;
    } cases[] = {
        {"no signature", 0, 'X'},
        {"16 bits", 28, 16},
        {"compressed", 30, 1},
        {"zero width", 18, 0},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, so that one changed byte alone has to cause the refusal.
        auto bad = good;
        bad[c.at] = c.value;
        EXPECT_FALSE(ReadBmp(bad.data(), bad.size())) << c.what;
    }
    EXPECT_FALSE(ReadBmp(good.data(), good.size() - 1)) << "pixel data cut short";
    // Twenty bytes end inside the width field, which fills bytes 18 to 21.
    EXPECT_FALSE(ReadBmp(good.data(), 20)) << "header cut short";
}

} // namespace
