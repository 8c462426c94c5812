/*
 * Pins down the frame line format from both sides: the reading of digit pairs, parsing by column,
 * formatting, and the round trip through both. The parsing tests go through one helper that fills
 * its result with 0xAA first, so a byte the parser left unwritten shows up as a wrong value
 * instead of passing by chance as zero.
 */
#include <gtest/gtest.h>

#include <array>

#include "model/FrameLine.h"

namespace {

using Bytes = std::array<uint8_t, FrameSize>;

Bytes Parse(const AnsiString& line) {
    Bytes b;
    b.fill(0xAA); // every byte must be written
    ParseFrameLine(line, b.data());
    return b;
}

TEST(HexPairValue, ReadsTwoCharactersOfEitherCase) {
    struct Case {
        char first, second;
        int value;
    } cases[] = {
        {'3', 'F', 0x3F}, {'3', 'f', 0x3F}, {'a', '0', 0xA0},  {'f', 'f', 0xFF},
        {'G', '1', 0x01}, {'1', 'G', 0x10}, {'1', '\0', 0x10}, {'z', 'z', 0},
        {' ', ' ', 0},    {'0', '9', 0x09}, {'A', 'F', 0xAF},  {'#', 'A', 0x0A},
    };
    for (const Case& c : cases) {
        const char pair[2] = {c.first, c.second};
        EXPECT_EQ(HexPairValue(pair), c.value) << c.first << c.second;
    }
}

// Where char is signed these codes are negative, so the reader has to look at them as unsigned.
// Each half is tried separately, since a bad digit must not disturb its neighbour.
TEST(HexPairValue, HighBytesAreNoDigits) {
    for (int code = 128; code < 256; ++code) {
        const char high[2] = {static_cast<char>(code), '7'};
        const char low[2] = {'7', static_cast<char>(code)};
        EXPECT_EQ(HexPairValue(high), 0x07) << code;
        EXPECT_EQ(HexPairValue(low), 0x70) << code;
    }
}

// The lines without '#' or with extra blanks show that columns decide, not separators. In "db
// 3F,06" column 4 holds 'F' and column 5 the comma, so the first byte is 0xF0; columns 8 and 9
// hold a comma and '5', giving 0x05.
TEST(FrameLine, ParsesByFixedColumns) {
    struct Case {
        AnsiString line;
        Bytes bytes;
    } cases[] = {
        {BlankFrameLine, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"db #3F,#06,#5B,#4F,#66,#6D,#7D,#07,#FF",
         {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0xFF}},
        {"db #3f,#06,#5b,#4f,#66,#6d,#7d,#07,#ff",
         {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0xFF}},
        {"dw $3F;$06;$5B;$4F;$66;$6D;$7D;$07;$FF",
         {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0xFF}},
        {"db #3F,#06,#5B,#4F,#66,#6D,#7D,#07,#FF ; frame 1",
         {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0xFF}},
        {"db #12,#34", {0x12, 0x34, 0, 0, 0, 0, 0, 0, 0}},
        {"db #1", {0x10, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"", {0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"db #G1,#1G,#-1,#..,#zz,#a0,#00,#00,#00", {0x01, 0x10, 0x01, 0, 0, 0xA0, 0, 0, 0}},
        {"db 3F,06,5B,4F,66,6D,7D,07,FF", {0xF0, 0x05, 0x4F, 0x60, 0x07, 0x07, 0xF0, 0, 0}},
        {"db #3F, #06, #5B, #4F, #66, #6D, #7D, #07, #FF", {0x3F, 0, 0, 0, 0xF0, 0x66, 0x06, 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Parse(c.line), c.bytes) << '"' << c.line << '"';
}

TEST(FrameLine, OnlyTheFirst38ColumnsCount) {
    const AnsiString canonical = "db #01,#23,#45,#67,#89,#AB,#CD,#EF,#10";
    const Bytes expected = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF, 0x10};
    for (size_t tail : {1u, 986u, 4962u}) // lines of 39, 1024 and 5000 characters
        EXPECT_EQ(Parse(canonical + AnsiString(tail, 'F')), expected) << tail;
    // A line cut inside a pair gives 0 for the missing digit only.
    EXPECT_EQ(Parse(canonical.substr(0, 37))[8], 0x10);
    // The last pair stands in columns 36 and 37, so 36 characters lose both digits, while 37 still
    // keep the '1'.
    EXPECT_EQ(Parse(canonical.substr(0, 36))[8], 0x00);
}

TEST(FrameLine, FormatsUpperCaseTwoDigitFields) {
    const Bytes zeros{};
    EXPECT_EQ(FormatFrameLine(zeros.data()), BlankFrameLine);
    EXPECT_EQ(AnsiString(BlankFrameLine).size(), 38u);
    const Bytes mixed = {10, 255, 0, 1, 0x3F, 0xA0, 0x0A, 0x80, 0xFF};
    EXPECT_EQ(FormatFrameLine(mixed.data()), "db #0A,#FF,#00,#01,#3F,#A0,#0A,#80,#FF");
}

TEST(FrameLine, EveryValueInEveryPositionComesBack) {
    for (int position = 0; position < FrameSize; ++position) {
        for (int value = 0; value < 256; ++value) {
            Bytes bytes;
            // The other eight bytes hold the complement, which never equals the value because the
            // two add up to the odd number 255. A byte written to or read from the wrong place
            // therefore cannot go unnoticed.
            for (int i = 0; i < FrameSize; ++i)
                bytes[i] = static_cast<uint8_t>(i == position ? value : 255 - value);
            const AnsiString line = FormatFrameLine(bytes.data());
            ASSERT_EQ(line.size(), 38u);
            ASSERT_EQ(Parse(line), bytes) << line;
        }
    }
}

} // namespace
