// The list on every system: which line is current, what the program's
// changes do to it and to the rows in view, and what the user's clicks and
// drags do. The keys are in list_keys_tests.cpp.
#include "platform/contract/LayerFixture.h"
#include "platform/contract/ListChanges.h"

namespace {

using ListTest = LayerTest;

// Every row shows its line, and the store's current line is the one drawn
// as current; the program's changes never raise OnClick.
TEST_F(ListTest, ProgramChangesAreShownAndRaiseNoClick) {
    for (const TListChange& c : ProgramListChanges()) {
        c.change(Lines());
        drive::ProcessEvents();
        SCOPED_TRACE(c.what);
        ExpectCurrent(c.current);
        for (int row = 0; row < Lines().Count(); ++row)
            EXPECT_EQ(drive::RowText(*box, row), Lines().Line(row)) << "row " << row;
    }
    EXPECT_EQ(clicks, 0);
}

// A row is as high as asked and shows every byte of its line, up to the
// most a row shows; no byte ends what a row draws (0x9C ends the text a
// toolkit draws into a rectangle).
TEST_F(ListTest, RowsShowEveryByteOfTheStartOfTheirLine) {
    const AnsiString longLine(TListBox::kShownChars + 100, 'm');
    Lines().Add("db \xE9\xFF\x01");
    Lines().Add(longLine);
    Lines().Add("db #3F\x9C,#06 ; after");
    drive::ProcessEvents();
    EXPECT_EQ(Look().RowHeight, 16);
    EXPECT_EQ(drive::RowText(*box, 0), "db \xE9\xFF\x01");
    EXPECT_EQ(drive::RowText(*box, 1), longLine.substr(0, TListBox::kShownChars));
    EXPECT_EQ(drive::RowText(*box, 2), "db #3F\x9C,#06 ; after");
}

TEST_F(ListTest, TheLineTheProgramPicksIsScrolledIntoView) {
    Fill(1000);
    box->SetItemIndex(900);
    ExpectCurrent(900);
    EXPECT_TRUE(InView(900));
    Lines().Insert(0, "above");
    ExpectCurrent(901);
    EXPECT_TRUE(InView(901));
    Lines().Delete(901);
    ExpectCurrent(-1);
    box->SetItemIndex(2);
    EXPECT_TRUE(InView(2));
    EXPECT_EQ(clicks, 0);
}

// A change that leaves the current line where it was keeps the rows in
// view where they are; a change that moves the current line scrolls to it.
TEST_F(ListTest, ChangesKeepTheRowsInViewUnlessTheCurrentLineMoves) {
    Fill(1000);
    box->SetItemIndex(999);
    const int top = Look().TopRow;
    ASSERT_GT(top, 0);
    box->SetItemIndex(top); // in view already: nothing scrolls
    EXPECT_EQ(Look().TopRow, top);

    Lines().Insert(top + 5, "in view");
    Lines().Delete(top + 6);
    Lines().Put(top + 1, "written");
    Lines().Insert(10, "far above");
    Lines().Delete(10);
    EXPECT_EQ(Look().TopRow, top);
    {
        Batch batch(Lines());
        Lines().Exchange(700, 701);
    }
    EXPECT_EQ(Look().TopRow, top);
    ExpectCurrent(top);

    Lines().Insert(0, "above");
    ExpectCurrent(top + 1);
    EXPECT_TRUE(InView(top + 1));
    {
        Batch batch(Lines());
        for (int i = 0; i < 100; ++i)
            Lines().Insert(0, "many above");
    }
    ExpectCurrent(top + 101);
    EXPECT_TRUE(InView(top + 101));
    EXPECT_EQ(clicks, 0);
}

TEST_F(ListTest, AMillionLinesAreShownScrolledToTheLastAndPicked) {
    std::string text;
    text.reserve(1000000 * 8);
    for (int i = 0; i < 1000000; ++i)
        text += "l" + std::to_string(i) + "\n";
    Lines().SetText(text);
    box->SetItemIndex(999999);
    drive::ProcessEvents();
    ExpectCurrent(999999);
    EXPECT_TRUE(InView(999999));
    EXPECT_EQ(drive::RowText(*box, 999999), "l999999");
    Key(TKey::Home);
    ExpectCurrent(0);
    Key(TKey::End);
    ExpectCurrent(999999);
    EXPECT_EQ(clicks, 2);
    ClickAt(RowY(999998));
    ExpectCurrent(999998);
    EXPECT_EQ(clicks, 3);
}

// Only a left click on a row picks a line; a click on the current line,
// with or without Ctrl, keeps it current and drawn so.
TEST_F(ListTest, OnlyALeftClickOnARowPicksALine) {
    Fill(5);
    box->SetItemIndex(1);
    const struct {
        const char* what;
        int y;
        TMouseButton button;
        TShiftState keys;
        int current;
    } steps[] = {
        {"right", RowY(3), TMouseButton::mbRight, {}, 1},
        {"middle", RowY(3), TMouseButton::mbMiddle, {}, 1},
        {"below the last row", RowY(4) + 200, TMouseButton::mbLeft, {}, 1},
        {"the current row with Ctrl", RowY(1), TMouseButton::mbLeft, {ssCtrl}, 1},
        {"the current row", RowY(1), TMouseButton::mbLeft, {}, 1},
        {"another row", RowY(3), TMouseButton::mbLeft, {}, 3},
        {"another row with Ctrl", RowY(2), TMouseButton::mbLeft, {ssCtrl}, 2},
    };
    int expectedClicks = 0;
    int current = 1;
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        ClickAt(s.y, s.button, s.keys);
        ExpectCurrent(s.current);
        expectedClicks += s.current != current;
        current = s.current;
        EXPECT_EQ(clicks, expectedClicks);
    }
}

// Dragging with the left button held goes along the rows; past the bottom
// edge the next row comes into view. A move with no button held picks
// nothing.
TEST_F(ListTest, DraggingWithTheLeftButtonGoesAlongTheRows) {
    Fill(100);
    box->SetItemIndex(0);
    const drive::TListLook look = Look();
    ASSERT_EQ(look.TopRow, 0);
    const int lastShown = look.RowsShown - 1;
    drive::MouseDown(*box, TMouseButton::mbLeft, {ssLeft}, 20, RowY(1));
    EXPECT_EQ(Look().HighlightedRow, 1);
    drive::MouseMove(*box, {ssLeft}, 20, RowY(4));
    // Each row the drag passes becomes current, and the program hears of it.
    ExpectCurrent(4);
    EXPECT_EQ(clicks, 2);
    const int below = look.ClientHeight + 30;
    drive::MouseMove(*box, {ssLeft}, 20, below);
    EXPECT_EQ(Look().HighlightedRow, lastShown + 1);
    drive::MouseUp(*box, TMouseButton::mbLeft, {}, 20, below);
    drive::ProcessEvents();
    ExpectCurrent(lastShown + 1);
    EXPECT_TRUE(InView(lastShown + 1));
    EXPECT_EQ(clicks, 3);
    const int clicksAfterDrag = clicks;

    drive::MouseMove(*box, {}, 20, RowY(7));
    drive::ProcessEvents();
    ExpectCurrent(lastShown + 1);
    EXPECT_EQ(clicks, clicksAfterDrag);
}

TEST_F(ListTest, GettingTheFocusPicksNoLine) {
    Fill(3);
    box->SetItemIndex(-1);
    other->SetFocus();
    drive::ProcessEvents();
    ASSERT_FALSE(box->Focused());
    form->RestoreFocus();
    drive::ProcessEvents();
    ASSERT_TRUE(box->Focused());
    ExpectCurrent(-1);
    EXPECT_EQ(clicks, 0);
}

} // namespace
