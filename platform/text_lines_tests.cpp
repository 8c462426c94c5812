// The fast line splitter against the reading rule applied byte by byte.
#include <gtest/gtest.h>

#include <random>

#include "platform/Classes.h"
#include "platform/TextLines.h"

namespace {

// The reading rule, one byte at a time.
std::vector<AnsiString> PlainSplit(const AnsiString& bytes) {
    const AnsiString text = bytes.substr(0, bytes.find('\0'));
    std::vector<AnsiString> lines;
    size_t i = 0;
    while (i < text.size()) {
        AnsiString line;
        while (i < text.size() && text[i] != '\r' && text[i] != '\n')
            line += text[i++];
        lines.push_back(line);
        if (i < text.size() && text[i] == '\r')
            ++i;
        if (i < text.size() && text[i] == '\n')
            ++i;
    }
    return lines;
}

std::vector<AnsiString> FastSplit(const AnsiString& text) {
    TStringList list;
    list.SetText(text);
    std::vector<AnsiString> lines;
    for (int i = 0; i < list.Count(); ++i)
        lines.push_back(list.Get(i));
    EXPECT_EQ(CountTextLines(text), lines.size());
    return lines;
}

TEST(TextLines, EveryLineEndAtEveryPlaceInABlock) {
    for (const char* end : {"\r\n", "\n", "\r", "\n\r", "\r\r", "\0"}) {
        const AnsiString ending = *end ? AnsiString(end) : AnsiString(1, '\0');
        for (size_t before = 0; before < 40; ++before)
            for (size_t after : {0, 1, 15, 16, 17, 33}) {
                const AnsiString text =
                    AnsiString(before, '\xE9') + ending + AnsiString(after, 'x');
                EXPECT_EQ(FastSplit(text), PlainSplit(text)) << testing::PrintToString(text);
            }
    }
}

TEST(TextLines, MixedTextsOfEveryLength) {
    std::mt19937 random(20261215);
    const char alphabet[] = {'a', 'b', '\r', '\n', '\xFF', ' ', '\0'};
    for (int round = 0; round < 2000; ++round) {
        AnsiString text(random() % 120, ' ');
        for (char& c : text)
            c = alphabet[random() % (round % 2 ? 7 : 6)]; // every other text without NUL
        EXPECT_EQ(FastSplit(text), PlainSplit(text)) << testing::PrintToString(text);
    }
}

} // namespace
