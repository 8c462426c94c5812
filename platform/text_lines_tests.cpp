// The fast line splitter against the reading rule applied byte by byte.
#include <gtest/gtest.h>

#include <random>

#include "platform/Classes.h"
#include "platform/TextLines.h"
#include "tests/AllLines.h"
#include "tests/ReferenceLines.h"

namespace {

using reference::SplitLines;

// Each comparison made through here also holds CountTextLines to the number of lines the list
// really gets.
std::vector<AnsiString> FastSplit(const AnsiString& text) {
    TStringList list;
    list.SetText(text);
    const std::vector<AnsiString> lines = All(list);
    EXPECT_EQ(CountTextLines(text), lines.size());
    return lines;
}

TEST(TextLines, EveryLineEndAtEveryPlaceInABlock) {
    for (const char* end : {"\r\n", "\n", "\r", "\n\r", "\r\r", "\0"}) {
        // The "\0" entry reads as an empty C string, so its single zero byte is built by count
        // instead.
        const AnsiString ending = *end ? AnsiString(end) : AnsiString(1, '\0');
        // Up to 39 bytes in front put the ending at every offset modulo 32.
        for (size_t before = 0; before < 40; ++before)
            for (size_t after : {0, 1, 15, 16, 17, 33}) {
                const AnsiString text =
                    AnsiString(before, '\xE9') + ending + AnsiString(after, 'x');
                EXPECT_EQ(FastSplit(text), SplitLines(text)) << testing::PrintToString(text);
            }
    }
}

TEST(TextLines, MixedTextsOfEveryLength) {
    // The fixed seed gives the same texts on every run, so a failing one comes back.
    std::mt19937 random(20261215);
    // The zero byte stands last, so an index taken modulo 6 never picks it.
    const char alphabet[] = {'a', 'b', '\r', '\n', '\xFF', ' ', '\0'};
    for (int round = 0; round < 2000; ++round) {
        AnsiString text(random() % 120, ' ');
        for (char& c : text)
            c = alphabet[random() % (round % 2 ? 7 : 6)]; // every other text without NUL
        EXPECT_EQ(FastSplit(text), SplitLines(text)) << testing::PrintToString(text);
    }
}

} // namespace
