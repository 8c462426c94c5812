// The clipboard and pictures on every system: the text as another program
// reads it, and the rows of a bitmap.
#include "platform/contract/LayerFixture.h"

#include <cstring>

namespace {

using ClipboardTest = LayerTest;

// What another program reads in `format`, up to a terminating zero (one
// system hands the text with its zero byte, another without).
AnsiString Read(drive::TClipboardFormat format) {
    const std::optional<std::string> bytes = drive::ReadClipboard(format);
    if (!bytes)
        return "<nothing>";
    return bytes->substr(0, bytes->find('\0'));
}

// The text takes the clipboard alone: what it held before is gone, and a
// program that asks for Unicode gets the same characters. The bytes here are
// the same letters in Latin-1 and in the western code page of Windows.
TEST_F(ClipboardTest, TheTextIsTheClipboardsOnlyContent) {
    const struct {
        const char* what;
        const char* text;
        const char* utf8;
    } cases[] = {
        {"lines", "db #00\r\ndb #ff\n", "db #00\r\ndb #ff\n"},
        {"high bytes", "\xE9t\xE9 \xFF\x7F", "\xC3\xA9t\xC3\xA9 \xC3\xBF\x7F"},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        drive::PutOnClipboard(drive::TClipboardFormat::Html, "<b>someone else's</b>");
        Clipboard()->SetTextBuf(c.text);
        drive::ProcessEvents();
        EXPECT_EQ(Read(drive::TClipboardFormat::Text), c.text);
        EXPECT_EQ(Read(drive::TClipboardFormat::UnicodeText), c.utf8);
        EXPECT_FALSE(drive::ReadClipboard(drive::TClipboardFormat::Html));
        EXPECT_GE(drive::ClipboardSize(drive::TClipboardFormat::Text), std::strlen(c.text));
    }
    // The bytes before the zero are the text; nothing after it is.
    const char withZero[] = "before\0after";
    Clipboard()->SetTextBuf(withZero);
    EXPECT_EQ(drive::ReadClipboard(drive::TClipboardFormat::Text).value_or("").find("after"),
              std::string::npos);
    EXPECT_EQ(Read(drive::TClipboardFormat::Text), "before");
}


// Row 0 is the top row; rows are padded to four bytes; the canvas fills
// what it is asked, and the rows are the picture's own, not a copy.
TEST(Bitmap, RowsAreTopDownPaddedAndThePicturesOwn) {
    const struct {
        TPixelFormat format;
        int width;
        std::ptrdiff_t stride;
    } cases[] = {
        {TPixelFormat::pf24bit, 3, 12},
        {TPixelFormat::pf24bit, 4, 12},
        {TPixelFormat::pf8bit, 3, 4},
        {TPixelFormat::pf8bit, 5, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << (c.format == TPixelFormat::pf8bit ? " 8-bit" : " 24-bit"));
        TBitmap bitmap;
        bitmap.SetPixelFormat(c.format);
        bitmap.SetSize(c.width, 2);
        ASSERT_NE(bitmap.ScanLine(0), nullptr);
        EXPECT_EQ(bitmap.ScanLine(1) - bitmap.ScanLine(0), c.stride);
        EXPECT_EQ(bitmap.ScanLine(-1), nullptr);
        EXPECT_EQ(bitmap.ScanLine(2), nullptr);
        const int bytes = c.format == TPixelFormat::pf8bit ? c.width : 3 * c.width;
        EXPECT_EQ(std::vector<unsigned char>(bitmap.ScanLine(1), bitmap.ScanLine(1) + bytes),
                  std::vector<unsigned char>(size_t(bytes), 0))
            << "a new picture is zeroed";
    }
    TBitmap bitmap;
    bitmap.SetPixelFormat(TPixelFormat::pf24bit);
    bitmap.SetSize(3, 2);
    bitmap.Canvas()->BrushColor = 0x0000FF; // red
    bitmap.Canvas()->FillRect({0, 0, 3, 1});
    const unsigned char* top = bitmap.ScanLine(0);
    EXPECT_EQ(std::vector<unsigned char>(top, top + 9),
              (std::vector<unsigned char>{0, 0, 255, 0, 0, 255, 0, 0, 255}))
        << "blue, green, red";
    const unsigned char* bottom = bitmap.ScanLine(1);
    EXPECT_EQ(std::vector<unsigned char>(bottom, bottom + 9), std::vector<unsigned char>(9, 0));
}

} // namespace
