#include "tests/FormFixture.h"

namespace {

using MouseEditing = FormTest;

const AnsiString kKeep = " ; keep"; // any write of the line drops this tail

AnsiString WithTail(const AnsiString& canonical) {
    return canonical + kKeep;
}

// Marks a pixel inside digit 0 so a redraw shows.
void MarkDisplay(TFormMain* f) {
    uint8_t* p = f->ImageDisplay->Bitmap()->ScanLine(35) + 3 * 25;
    p[0] = 1, p[1] = 2, p[2] = 3;
}
bool MarkStillThere(const TFormMain* f) {
    const uint8_t* p = f->ImageDisplay->Bitmap()->ScanLine(35) + 3 * 25;
    return p[0] == 1 && p[1] == 2 && p[2] == 3;
}

TEST_F(MouseEditing, LeftLightsAndRightDarkens) {
    SetLines({BlankFrameLine});
    Press(269, 55, Qt::LeftButton);
    EXPECT_EQ(Lines().Get(0), "db #00,#00,#00,#02,#00,#00,#00,#00,#00");
    EXPECT_EQ(Lines().ItemIndex(), 0);
    Press(269, 55, Qt::RightButton);
    EXPECT_EQ(Lines().Get(0), BlankFrameLine);
    Press(65, 100, Qt::LeftButton);
    Press(613, 100, Qt::LeftButton);
    EXPECT_EQ(Lines().Get(0), "db #80,#00,#00,#00,#00,#00,#00,#00,#80");
    EXPECT_TRUE(errors.empty());
}

TEST_F(MouseEditing, TheDisplayShowsTheLitBar) {
    SetLines({BlankFrameLine});
    Press(269, 55, Qt::LeftButton);
    // Display (269, 55) is cell pixel (40, 20) of digit 3, inside the upper right bar.
    const uint8_t* sheet = form->ImageSegments->Bitmap()->ScanLine(20) + 3 * (45 * 1 + 40);
    EXPECT_EQ(DisplayPixel(269, 55), (std::array<uint8_t, 3>{sheet[0], sheet[1], sheet[2]}));
}

TEST_F(MouseEditing, OnlyTheCurrentLineChanges) {
    SetLines({"db #11,#11,#11,#11,#11,#11,#11,#11,#11", BlankFrameLine, "other"}, 1);
    Press(269, 55, Qt::LeftButton);
    EXPECT_EQ(Lines().Get(0), "db #11,#11,#11,#11,#11,#11,#11,#11,#11");
    EXPECT_EQ(Lines().Get(1), "db #00,#00,#00,#02,#00,#00,#00,#00,#00");
    EXPECT_EQ(Lines().Get(2), "other");
    EXPECT_EQ(Lines().ItemIndex(), 1);
}

// Events that must neither write the line nor redraw.
TEST_F(MouseEditing, EventsThatChangeNoBitDoNothing) {
    const AnsiString lit = "db #00,#00,#00,#02,#00,#00,#00,#00,#00";
    struct Case {
        const char* what;
        AnsiString line;
        int x, y;
        Qt::MouseButton button;
        Qt::MouseButtons held;
    } cases[] = {
        {"left over a lit bar", lit, 269, 55, Qt::LeftButton, Qt::LeftButton},
        {"right over a dark bar", BlankFrameLine, 269, 55, Qt::RightButton, Qt::RightButton},
        {"both over a dark bar", BlankFrameLine, 269, 55, Qt::RightButton,
         Qt::LeftButton | Qt::RightButton},
        {"middle alone", BlankFrameLine, 269, 55, Qt::MiddleButton, Qt::MiddleButton},
        {"inside the upper loop", BlankFrameLine, 47, 55, Qt::LeftButton, Qt::LeftButton},
    };
    for (const Case& c : cases) {
        SetLines({WithTail(c.line)});
        MarkDisplay(form);
        Press(c.x, c.y, c.button, c.held);
        EXPECT_EQ(Lines().Get(0), WithTail(c.line)) << c.what;
        EXPECT_TRUE(MarkStillThere(form)) << c.what << ": redrawn";
    }
}

TEST_F(MouseEditing, WithNoCurrentLineNothingIsEdited) {
    SetLines({BlankFrameLine});
    Lines().Clear();
    Press(269, 55, Qt::LeftButton);
    EXPECT_EQ(Lines().Count(), 0);
    EXPECT_EQ(FrameBytes[3], 0) << "the frame buffer was changed";
    EXPECT_TRUE(errors.empty());
}

TEST_F(MouseEditing, BothButtonsDarkenALitBar) {
    SetLines({"db #00,#00,#00,#02,#00,#00,#00,#00,#00"});
    Press(269, 55, Qt::RightButton, Qt::LeftButton | Qt::RightButton);
    EXPECT_EQ(Lines().Get(0), BlankFrameLine);
}

TEST_F(MouseEditing, NothingOutsideTheDigits) {
    // Rows 34 and 105, the margins, and the gap between digits 0 and 1, each
    // probed at positions that would hit a segment in the other coordinate.
    const std::pair<int, int> outside[] = {
        {269, 34},  {269, 105}, {269, 136}, {0, 55},  {24, 100},  {70, 55},   {92, 100},
        {614, 100}, {640, 55},  {700, 55},  {-1, 55}, {-30, 100}, {269, -10}, {-50, -50},
    };
    SetLines({WithTail(BlankFrameLine)});
    MarkDisplay(form);
    Press(24, 20, Qt::LeftButton); // the drag starts in the margin
    for (auto [x, y] : outside) {
        Move(x, y, Qt::LeftButton);
        Press(x, y, Qt::LeftButton);
    }
    EXPECT_EQ(Lines().Get(0), WithTail(BlankFrameLine));
    EXPECT_TRUE(MarkStillThere(form));
}

TEST_F(MouseEditing, DraggingLightsWhatThePointerIsOverAtMoveEvents) {
    SetLines({BlankFrameLine});
    Move(201, 55, Qt::NoButton); // no button held: nothing
    EXPECT_EQ(Lines().Get(0), BlankFrameLine);
    Press(201, 55, Qt::LeftButton);      // digit 2, upper right bar
    Move(251, 55, Qt::LeftButton);       // digit 3, inside the upper loop: no segment
    Move(269, 55, Qt::LeftButton);       // digit 3, upper right bar
    Move(269 + 68, 100, Qt::LeftButton); // digit 4, decimal point
    Release(269 + 68, 100, Qt::LeftButton);
    Move(269 + 136, 55, Qt::NoButton); // released: nothing
    EXPECT_EQ(Lines().Get(0), "db #00,#00,#02,#02,#80,#00,#00,#00,#00");
    Press(269, 55, Qt::RightButton);
    Move(201, 55, Qt::RightButton);
    EXPECT_EQ(Lines().Get(0), "db #00,#00,#00,#00,#80,#00,#00,#00,#00");
}

} // namespace
