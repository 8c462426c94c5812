/*
 * Checks the drawn display pixel by pixel against the segment sheet it is composed from. A test
 * sets the frame lines, which brings the display up to date, then reads the display bitmap back
 * and compares it with sheet cells or with an earlier snapshot. Cells 0 to 7 of the sheet stand
 * for the bits of a frame byte and cell 8 for the base under them; the nine frame bytes map to
 * nine digits from left to right. The last tests cover an empty list, a missing current line and a
 * draw that throws.
 */
#include "tests/FormFixture.h"

#include <algorithm>

namespace {

using Display = FormTest;

constexpr int kTop = 35, kBottom = 105; // digit rows [35, 105)

// Digits are 45 pixels wide and start 68 apart, which leaves a gap of 23: digit 0 covers x 25 to
// 69, digit 1 starts at 93, and digit 8 covers 569 to 613.
int DigitLeft(int i) {
    return 25 + 68 * i;
}

// The sheet pixel of cell k at (c, r).
std::array<uint8_t, 3> Sheet(const TFormMain* f, int k, int c, int r) {
    // Cells lie side by side, 45 pixels each at 3 bytes a pixel, so cell 8 starts at byte 1080 of
    // a row.
    const uint8_t* p = f->ImageSegments->Bitmap()->ScanLine(r) + 3 * (45 * k + c);
    return {p[0], p[1], p[2]};
}
bool Black(const std::array<uint8_t, 3>& p) {
    return p == std::array<uint8_t, 3>{0, 0, 0};
}

// A frame line with the same byte for all nine digits, so that every digit must look alike.
AnsiString Line(uint8_t all) {
    uint8_t bytes[FrameSize];
    std::fill(std::begin(bytes), std::end(bytes), all);
    return FormatFrameLine(bytes);
}

TEST_F(Display, ABlankFrameShowsEveryDigitDimmed) {
    SetLines({BlankFrameLine});
    int checked = 0;
    for (int k = 0; k < 8; ++k)
        for (int r = 0; r < 70; ++r)
            for (int c = 0; c < 45; ++c) {
                // The expected dimmed colour holds only for this exact pair of base and lit
                // colours; pixels with any other pair are skipped.
                const auto base = Sheet(form, 8, c, r), lit = Sheet(form, k, c, r);
                if (base != std::array<uint8_t, 3>{2, 0, 64} ||
                    lit != std::array<uint8_t, 3>{0, 0, 255})
                    continue;
                for (int i = 0; i < 9; ++i)
                    ASSERT_EQ(DisplayPixel(DigitLeft(i) + c, kTop + r),
                              (std::array<uint8_t, 3>{2, 0, 128}));
                ++checked;
            }
    // Without this count the test would pass even if no pixel had matched the pair.
    EXPECT_GT(checked, 100) << "the artwork should have many base body pixels under lit bodies";
}

TEST_F(Display, AllSetCopiesEverySegmentPixel) {
    SetLines({Line(0xFF)});
    for (int i = 0; i < 9; ++i)
        for (int r = 0; r < 70; ++r)
            for (int c = 0; c < 45; ++c) {
                std::array<uint8_t, 3> expected = Sheet(form, 8, c, r);
                // Black in a segment cell is transparent and leaves the base; where cells overlap,
                // the highest bit wins.
                for (int k = 0; k < 8; ++k)
                    if (!Black(Sheet(form, k, c, r)))
                        expected = Sheet(form, k, c, r);
                ASSERT_EQ(DisplayPixel(DigitLeft(i) + c, kTop + r), expected)
                    << "digit " << i << " at " << c << "," << r;
            }
}

// The display draws the segment sheet as it is now, also after its pixels
// change: here a black corner of segment 0's cell turns green.
TEST_F(Display, ShowsTheSheetAsItIsNow) {
    // Bit 0 is set in every byte, so cell 0 is drawn on each digit and its corner shows at the top
    // left of digit 4.
    SetLines({Line(0x01)});
    ASSERT_TRUE(Black(Sheet(form, 0, 0, 0)));
    const std::array<uint8_t, 3> before = DisplayPixel(DigitLeft(4), kTop);
    uint8_t* corner = form->ImageSegments->Bitmap()->ScanLine(0);
    const std::array<uint8_t, 3> green{0, 200, 0};
    std::copy(green.begin(), green.end(), corner);
    SetLines({Line(0x01)});
    const std::array<uint8_t, 3> after = DisplayPixel(DigitLeft(4), kTop);
    // The corner goes back to black, as asserted above, so the last draw must match the first.
    std::fill(corner, corner + 3, 0);
    SetLines({Line(0x01)});
    EXPECT_EQ(after, green);
    EXPECT_EQ(DisplayPixel(DigitLeft(4), kTop), before);
}

TEST_F(Display, OnlyTheDecimalPointLightsFor80) {
    // Bit 7 of the first byte alone, so changes may appear only in digit 0 and only where cell 7
    // is not black.
    SetLines({"db #80,#00,#00,#00,#00,#00,#00,#00,#00"});
    const std::vector<uint8_t> withPoint = DisplayBytes();
    SetLines({BlankFrameLine});
    const std::vector<uint8_t> blank = DisplayBytes();
    const int width = form->ImageDisplay->Bitmap()->Width();
    int changed = 0;
    for (size_t at = 0; at < blank.size(); at += 3) {
        if (std::equal(blank.begin() + at, blank.begin() + at + 3, withPoint.begin() + at))
            continue;
        // The snapshot is rows of 3-byte pixels without padding: at width 641, offset 67380 is
        // pixel 22460, which is x 25, y 35.
        const int x = int(at / 3) % width, y = int(at / 3) / width;
        ASSERT_TRUE(x >= DigitLeft(0) && x < DigitLeft(0) + 45 && y >= kTop && y < kBottom)
            << x << "," << y;
        EXPECT_FALSE(Black(Sheet(form, 7, x - DigitLeft(0), y - kTop))) << x << "," << y;
        ++changed;
    }
    EXPECT_GT(changed, 0);
}

TEST_F(Display, OutsideTheDigitsStaysBlack) {
    for (uint8_t value : {0x00, 0xFF, 0x5A}) {
        SetLines({Line(value)});
        const TBitmap* b = form->ImageDisplay->Bitmap();
        ASSERT_EQ(b->Width(), 641);
        ASSERT_EQ(b->Height(), 137);
        for (int y = 0; y < b->Height(); ++y)
            for (int x = 0; x < b->Width(); ++x) {
                // Both x limits are needed besides the remainder: x 24 gives -1 and x 640 gives 3,
                // and each would pass for a digit column.
                const bool inDigit =
                    y >= kTop && y < kBottom && x >= 25 && x < 614 && (x - 25) % 68 < 45;
                if (!inDigit) {
                    ASSERT_TRUE(Black(DisplayPixel(x, y))) << x << "," << y;
                }
            }
    }
}

TEST_F(Display, AFrameLooksTheSameWhateverCameBefore) {
    const AnsiString b = "db #3F,#06,#5B,#4F,#66,#6D,#7D,#07,#80";
    SetLines({b});
    const auto fresh = DisplayBytes();
    SetLines({Line(0xFF)});
    SetLines({b});
    EXPECT_EQ(DisplayBytes(), fresh);
}

TEST_F(Display, EachBitTouchesOnlyItsOwnDigit) {
    SetLines({BlankFrameLine});
    const auto blank = DisplayBytes();
    const int width = form->ImageDisplay->Bitmap()->Width();
    for (int i = 0; i < 9; ++i)
        for (int k = 0; k < 8; ++k) {
            uint8_t bytes[FrameSize] = {};
            bytes[i] = uint8_t(1 << k);
            SetLines({FormatFrameLine(bytes)});
            const auto lit = DisplayBytes();
            int changed = 0;
            // This walks single bytes, not pixels; dividing by 3 gives the same pixel for all
            // three of its bytes.
            for (size_t at = 0; at < lit.size(); ++at) {
                if (lit[at] == blank[at])
                    continue;
                const int x = int(at / 3) % width, y = int(at / 3) / width;
                ASSERT_TRUE(x >= DigitLeft(i) && x < DigitLeft(i) + 45 && y >= kTop && y < kBottom)
                    << "bit " << k << " of byte " << i << " changed " << x << "," << y;
                ++changed;
            }
            EXPECT_GT(changed, 0) << "bit " << k << " of byte " << i;
        }
}

TEST_F(Display, PaintMakesLineZeroCurrentWhenNoneIs) {
    SetLines({"db #01", "db #02"}, 1);
    Lines().SetItemIndex(-1);
    form->FormPaint(form);
    EXPECT_EQ(Lines().ItemIndex(), 0);
    EXPECT_EQ(FrameBytes[0], 0x01);
}

TEST_F(Display, WithNoLinesTheDisplayIsDarkAndPaintsReportNothing) {
    SetLines({Line(0xFF)});
    Lines().Clear();
    for (int i = 0; i < 3; ++i) {
        drive::PaintNow(*form);
        drive::ProcessEvents();
    }
    EXPECT_TRUE(errors.empty());
    const auto display = DisplayBytes();
    EXPECT_TRUE(std::all_of(display.begin(), display.end(), [](uint8_t b) { return b == 0; }));
    EXPECT_EQ(Lines().ItemIndex(), -1);
}

// A draw whose line cannot be read fails before it touches a pixel: with
// the frame buffer cleared under a lit display, drawing anything first would
// show. The next draw with a line shows that line.
TEST_F(Display, ADrawThatCannotReadItsLineChangesNoPixel) {
    SetLines({BlankFrameLine});
    const auto blank = DisplayBytes();
    SetLines({Line(0xFF)});
    const auto lit = DisplayBytes();
    // If lit and blank looked alike, the comparison after the failed draw would prove nothing.
    ASSERT_NE(lit, blank);
    form->ClearFrameBytes();
    Lines().Clear();
    EXPECT_THROW(form->DrawFrame(form->ImageDisplay->Bitmap(), 25, 35), EStringListError);
    EXPECT_EQ(DisplayBytes(), lit);
    EXPECT_EQ(Bytes(), (std::array<uint8_t, FrameSize>{}));
    SetLines({BlankFrameLine});
    EXPECT_EQ(DisplayBytes(), blank);
}

} // namespace
