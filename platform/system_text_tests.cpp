// The program's 8-bit text as the system gets it (platform/SystemText.h):
// one table of bytes, run on both systems. Names and texts are UTF-8 on
// both; a line's bytes show as the system reads 8-bit text, Latin-1 on
// Linux and the ANSI code page on Windows (Windows-1252 where the tests run:
// English, as their locale is).
#include <gtest/gtest.h>

#include <string>

#include "platform/SystemText.h"

namespace {

constexpr char16_t kBad = u'\uFFFD';

std::u16string Repeat(char16_t c, size_t n) {
    return std::u16string(n, c);
}

// Every byte from `first` to `last`, and the characters of their values.
std::string Bytes(int first, int last) {
    std::string out;
    for (int b = first; b <= last; ++b)
        out += char(b);
    return out;
}
std::u16string Chars(int first, int last) {
    std::u16string out;
    for (int c = first; c <= last; ++c)
        out += char16_t(c);
    return out;
}

// Windows-1252's characters for 0x80 to 0x9F; the five bytes it leaves
// free are the C1 controls of their values, as Windows maps them.
const std::u16string kWindows1252High =
    u"\u20AC\u0081\u201A\u0192\u201E\u2026\u2020\u2021\u02C6\u2030\u0160\u2039\u0152\u008D"
    u"\u017D\u008F\u0090\u2018\u2019\u201C\u201D\u2022\u2013\u2014\u02DC\u2122\u0161\u203A"
    u"\u0153\u009D\u017E\u0178";

std::string LongPath() {
    std::string path = "C:\\";
    for (int i = 0; i < 2000; ++i)
        path += "caf\xC3\xA9\\";
    return path + "seq.txt";
}
// Its name as text, and its bytes as a line: é's two bytes show as two
// characters, the same in Latin-1 and Windows-1252.
std::u16string LongPathText(std::u16string_view e = u"\u00E9") {
    std::u16string path = u"C:\\";
    for (int i = 0; i < 2000; ++i)
        (path += u"caf") += std::u16string(e) + u"\\";
    return path + u"seq.txt";
}
std::u16string LongPathLine() {
    return LongPathText(u"\u00C3\u00A9");
}

struct TTextCase {
    const char* what;
    std::string bytes;
    // As a name or a text; the bytes come back from it as they were when
    // `fits`.
    std::u16string text;
    bool fits;
    // As a line's bytes, on each system.
    std::u16string lineLinux, lineWindows;
};

const std::vector<TTextCase>& Cases() {
    static const std::vector<TTextCase> cases = {
        {"empty", "", u"", true, u"", u""},
        {"ASCII", "db #3F,#06 ~", u"db #3F,#06 ~", true, u"db #3F,#06 ~", u"db #3F,#06 ~"},
        {"UTF-8 letters and a sign", "caf\xC3\xA9 \xE2\x82\xAC", u"caf\u00E9 \u20AC", true,
         u"caf\u00C3\u00A9 \u00E2\u0082\u00AC", u"caf\u00C3\u00A9 \u00E2\u201A\u00AC"},
        {"UTF-8 beyond 16 bits", "\xF0\x9F\x93\x9E", u"\U0001F4DE", true,
         u"\u00F0\u009F\u0093\u009E", u"\u00F0\u0178\u201C\u017E"},
        {"Latin-1 0xA0-0xFF", Bytes(0xA0, 0xFF), Repeat(kBad, 96), false, Chars(0xA0, 0xFF),
         Chars(0xA0, 0xFF)},
        {"0x80-0x9F", Bytes(0x80, 0x9F), Repeat(kBad, 32), false, Chars(0x80, 0x9F),
         kWindows1252High},
        {"a sequence cut short, then ASCII", "a\xE2\x82z", u"a\uFFFDz", false,
         u"a\u00E2\u0082z", u"a\u00E2\u201Az"},
        {"a sequence cut short at the end", "\xF0\x9F\x93", u"\uFFFD", false,
         u"\u00F0\u009F\u0093", u"\u00F0\u0178\u201C"},
        {"an overlong slash", "\xC0\xAF", u"\uFFFD\uFFFD", false, u"\u00C0\u00AF",
         u"\u00C0\u00AF"},
        {"a surrogate written in UTF-8", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD", false,
         u"\u00ED\u00A0\u0080", u"\u00ED\u00A0\u20AC"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD", false,
         u"\u00F4\u0090\u0080\u0080", u"\u00F4\u0090\u20AC\u20AC"},
        {"a zero byte in the middle", std::string("a\0b", 3), u"a\uFFFDb", false,
         std::u16string(u"a\0b", 3), std::u16string(u"a\0b", 3)},
        {"a path longer than any system takes", LongPath(), LongPathText(), true, LongPathLine(),
         LongPathLine()},
    };
    return cases;
}

// The line a case's bytes show as here.
const std::u16string& ExpectedLine(const TTextCase& c) {
#ifdef _WIN32
    return c.lineWindows;
#else
    return c.lineLinux;
#endif
}

TEST(SystemText, NamesAndTextsAreUtf8AndWhatIsNotBecomesReplacementCharacters) {
    for (const TTextCase& c : Cases()) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(NameToSystem(c.bytes), c.text);
        EXPECT_EQ(TextToSystem(c.bytes), c.text);
        EXPECT_EQ(NameFitsSystem(c.bytes), c.fits);
        if (c.fits) {
            EXPECT_EQ(NameFromSystem(c.text), c.bytes);
            EXPECT_EQ(TextFromSystem(c.text), c.bytes);
        }
    }
}

TEST(SystemText, ALineShowsEachByteAsOneCharacterOfTheSystemsReading) {
    for (const TTextCase& c : Cases()) {
        SCOPED_TRACE(c.what);
        const std::u16string line = LineToSystem(c.bytes);
        EXPECT_EQ(line.size(), c.bytes.size());
        EXPECT_EQ(line, ExpectedLine(c));
    }
}

// What the list's search takes a typed character for: the byte that shows
// as it, and none for a character no byte shows as.
TEST(SystemText, ATypedCharacterIsTheByteThatShowsAsIt) {
    for (int b = 0; b < 256; ++b) {
        const std::u16string shown = LineToSystem(std::string(1, char(b)));
        ASSERT_EQ(shown.size(), 1u);
        if (shown[0] != kBad) {
            EXPECT_EQ(LineByteOf(shown[0]), b) << "byte " << b;
        }
    }
    EXPECT_EQ(LineByteOf(u'\u00E9'), 0xE9);
    EXPECT_EQ(LineByteOf(u'\u0416'), -1); // a Cyrillic letter: no byte shows as it
    EXPECT_EQ(LineByteOf(kBad), -1);
#ifdef _WIN32
    EXPECT_EQ(LineByteOf(u'\u20AC'), 0x80);
    EXPECT_EQ(LineByteOf(u'\u0080'), -1);
#else
    EXPECT_EQ(LineByteOf(u'\u20AC'), -1);
    EXPECT_EQ(LineByteOf(u'\u0080'), 0x80);
#endif
}

// The system's UTF-16 back to UTF-8: a surrogate without its pair is no
// character and comes back as U+FFFD's bytes, the rest as it was.
TEST(SystemText, UnpairedSurrogatesFromTheSystemBecomeReplacementCharacters) {
    const struct {
        const char* what;
        std::u16string text;
        std::string bytes;
    } cases[] = {
        {"a pair", u"\xD83D\xDCDE", "\xF0\x9F\x93\x9E"},
        {"a high one alone", u"a\xD83Dz", "a\xEF\xBF\xBDz"},
        {"a low one alone", u"a\xDCDEz", "a\xEF\xBF\xBDz"},
        {"a pair the wrong way round", u"\xDCDE\xD83D", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"a high one at the end", u"a\xD83D", "a\xEF\xBF\xBD"},
        {"the largest code point", u"\xDBFF\xDFFF", "\xF4\x8F\xBF\xBF"},
        {"U+0800", u"\u0800", "\xE0\xA0\x80"},
        {"U+07FF", u"\u07FF", "\xDF\xBF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(NameFromSystem(c.text), c.bytes);
        EXPECT_EQ(TextFromSystem(c.text), c.bytes);
    }
}

} // namespace
