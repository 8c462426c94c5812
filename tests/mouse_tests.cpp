#include "tests/AllLines.h"
#include "tests/FormFixture.h"

namespace {

using MouseEditing = FormTest;

const AnsiString kKeep = " ; keep"; // any write of the line drops this tail

AnsiString WithTail(const AnsiString& canonical) {
    return canonical + kKeep;
}

const AnsiString kLitBar = "db #00,#00,#00,#02,#00,#00,#00,#00,#00"; // digit 3, upper right bar

// A press that changes a bit writes the current line, canonically, and
// redraws; no other line and not the current index change.
TEST_F(MouseEditing, APressThatChangesABitWritesTheLineAndRedraws) {
    struct Case {
        const char* what;
        std::vector<AnsiString> lines;
        int current;
        int x, y;
        TMouseButton button;
        TShiftState held;
        std::vector<AnsiString> after;
    } cases[] = {
        {"left lights a dark bar", {WithTail(BlankFrameLine)}, 0, 269, 55, TMouseButton::mbLeft,
         {ssLeft}, {kLitBar}},
        {"right darkens a lit bar", {WithTail(kLitBar)}, 0, 269, 55, TMouseButton::mbRight,
         {ssRight}, {BlankFrameLine}},
        {"both darken a lit bar", {kLitBar}, 0, 269, 55, TMouseButton::mbRight,
         {ssLeft, ssRight}, {BlankFrameLine}},
        {"the point of the first digit", {BlankFrameLine}, 0, 65, 100, TMouseButton::mbLeft,
         {ssLeft}, {"db #80,#00,#00,#00,#00,#00,#00,#00,#00"}},
        {"the point of the last digit", {"db #80,#00,#00,#00,#00,#00,#00,#00,#00"}, 0, 613, 100,
         TMouseButton::mbLeft, {ssLeft}, {"db #80,#00,#00,#00,#00,#00,#00,#00,#80"}},
        {"only the current line",
         {"db #11,#11,#11,#11,#11,#11,#11,#11,#11", BlankFrameLine, "other"}, 1, 269, 55,
         TMouseButton::mbLeft, {ssLeft},
         {"db #11,#11,#11,#11,#11,#11,#11,#11,#11", kLitBar, "other"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetLines(c.lines, c.current);
        MarkDisplay();
        errors.clear();
        Press(c.x, c.y, c.button, c.held);
        EXPECT_EQ(All(Lines()), c.after);
        EXPECT_EQ(Lines().ItemIndex(), c.current);
        EXPECT_FALSE(MarkStillThere()) << "not redrawn";
        EXPECT_TRUE(errors.empty());
    }
}

TEST_F(MouseEditing, TheDisplayShowsTheLitBar) {
    SetLines({BlankFrameLine});
    Press(269, 55, TMouseButton::mbLeft);
    // Display (269, 55) is cell pixel (40, 20) of digit 3, inside the upper right bar.
    const uint8_t* sheet = form->ImageSegments->Bitmap()->ScanLine(20) + 3 * (45 * 1 + 40);
    EXPECT_EQ(DisplayPixel(269, 55), (std::array<uint8_t, 3>{sheet[0], sheet[1], sheet[2]}));
}

// Events that must neither write a line, nor touch the frame buffer, nor
// redraw: each is pressed and then moved over with the same buttons held.
TEST_F(MouseEditing, EventsThatChangeNoBitDoNothing) {
    struct Case {
        std::string what;
        std::vector<AnsiString> lines;
        int x, y;
        TMouseButton button;
        TShiftState held;
    };
    std::vector<Case> cases = {
        {"left over a lit bar", {WithTail(kLitBar)}, 269, 55, TMouseButton::mbLeft, {ssLeft}},
        {"right over a dark bar", {WithTail(BlankFrameLine)}, 269, 55, TMouseButton::mbRight,
         {ssRight}},
        {"both over a dark bar", {WithTail(BlankFrameLine)}, 269, 55, TMouseButton::mbRight,
         {ssLeft, ssRight}},
        {"middle alone", {WithTail(BlankFrameLine)}, 269, 55, TMouseButton::mbMiddle, {ssMiddle}},
        {"inside the upper loop", {WithTail(BlankFrameLine)}, 47, 55, TMouseButton::mbLeft,
         {ssLeft}},
        {"no current line: an empty list", {}, 269, 55, TMouseButton::mbLeft, {ssLeft}},
    };
    // Rows 34 and 105, the margins, and the gap between digits 0 and 1, each
    // probed at positions that would hit a segment in the other coordinate.
    const std::pair<int, int> outside[] = {
        {269, 34},  {269, 105}, {269, 136}, {0, 55},  {24, 100},  {70, 55},  {92, 100},
        {614, 100}, {640, 55},  {700, 55},  {-1, 55}, {-30, 100}, {269, -10}, {-50, -50},
        {24, 20},
    };
    for (auto [x, y] : outside)
        cases.push_back({"outside the digits at " + std::to_string(x) + "," + std::to_string(y),
                         {WithTail(BlankFrameLine)}, x, y, TMouseButton::mbLeft, {ssLeft}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetLines(c.lines);
        const auto bytes = Bytes();
        MarkDisplay();
        errors.clear();
        Press(c.x, c.y, c.button, c.held);
        Move(c.x, c.y, c.held);
        EXPECT_EQ(All(Lines()), c.lines);
        EXPECT_EQ(Bytes(), bytes) << "the frame buffer changed";
        EXPECT_TRUE(MarkStillThere()) << "redrawn";
        EXPECT_TRUE(errors.empty());
    }
}

TEST_F(MouseEditing, DraggingLightsWhatThePointerIsOverAtMoveEvents) {
    SetLines({BlankFrameLine});
    Move(201, 55, {}); // no button held: nothing
    EXPECT_EQ(Lines().Get(0), BlankFrameLine);
    Press(201, 55, TMouseButton::mbLeft); // digit 2, upper right bar
    Move(251, 55, {ssLeft});              // digit 3, inside the upper loop: no segment
    Move(269, 55, {ssLeft});              // digit 3, upper right bar
    Move(269 + 68, 100, {ssLeft});        // digit 4, decimal point
    Release(269 + 68, 100, TMouseButton::mbLeft);
    Move(269 + 136, 55, {}); // released: nothing
    EXPECT_EQ(Lines().Get(0), "db #00,#00,#02,#02,#80,#00,#00,#00,#00");
    Press(269, 55, TMouseButton::mbRight);
    Move(201, 55, {ssRight});
    EXPECT_EQ(Lines().Get(0), "db #00,#00,#00,#00,#80,#00,#00,#00,#00");
}

} // namespace
