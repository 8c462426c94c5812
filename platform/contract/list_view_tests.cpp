// What the list shows on every system as the user scrolls it, turns the
// wheel over it or types into it quickly: the scrolling is the user's until
// the current line moves, the current row is the one drawn highlighted, and
// the pause that ends a search is the user's own, not the program's.
#include "platform/contract/LayerFixture.h"

#include <chrono>
#include <thread>

namespace {

using ListView = LayerTest;

// A change far from the current line keeps the user's scrolling; a change
// that moves the current line, or a line the program picks, is scrolled to.
TEST_F(ListView, OnlyAMovedCurrentLineIsScrolledTo) {
    Fill(1000);
    box->SetItemIndex(0);
    drive::ScrollList(*box, drive::TScrollAction::ToBottom);
    const int scrolled = Look().TopRow;
    ASSERT_GT(scrolled, 900);
    EXPECT_EQ(Look().HighlightedRow, -1) << "the current line is out of view";

    Lines().Insert(500, "far below");
    Lines().Delete(600);
    Lines().Put(0, "written");
    EXPECT_EQ(Look().TopRow, scrolled);

    Lines().Insert(0, "above"); // the current line moves to row 1
    EXPECT_LT(Look().TopRow, 10);
    ExpectCurrent(1);

    drive::ScrollList(*box, drive::TScrollAction::ToBottom);
    ASSERT_GT(Look().TopRow, 900);
    box->SetItemIndex(2);
    EXPECT_LT(Look().TopRow, 10);
    ExpectCurrent(2);
    EXPECT_EQ(clicks, 0);
}

// The wheel scrolls the rows under the pointer and leaves the current line.
TEST_F(ListView, TheWheelScrollsAndPicksNothing) {
    Fill(1000);
    box->SetItemIndex(0);
    drive::TurnWheel(*box, -1, 20, RowY(2));
    drive::ProcessEvents();
    const drive::TListLook look = Look();
    EXPECT_GT(look.TopRow, 0);
    EXPECT_LT(look.TopRow, look.RowsShown);
    EXPECT_EQ(look.HighlightedRow, -1) << "line 0 went out of view, still current";
    EXPECT_EQ(box->ItemIndex(), 0);
    EXPECT_EQ(clicks, 0);
    // The rows moved with it: a click picks the row now under the pointer.
    ClickAt(RowY(look.TopRow));
    ExpectCurrent(look.TopRow);
    drive::TurnWheel(*box, 1, 20, RowY(look.TopRow));
    EXPECT_EQ(Look().TopRow, 0);
}

// Exactly one row is drawn highlighted, the current one, and it follows the
// current line wherever the change came from.
TEST_F(ListView, TheCurrentRowIsDrawnHighlighted) {
    Fill(10);
    const struct {
        const char* what;
        std::function<void()> change;
        int current;
    } steps[] = {
        {"picked by the program", [] { box->SetItemIndex(3); }, 3},
        {"picked again", [] { box->SetItemIndex(2); }, 2},
        {"a line inserted above", [] { Lines().Insert(0, "new"); }, 3},
        {"its line rewritten", [] { Lines().Put(3, "rewritten"); }, 3},
        {"a click", [] { ClickAt(RowY(6)); }, 6},
        {"none current", [] { box->SetItemIndex(-1); }, -1},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        s.change();
        ExpectCurrent(s.current);
    }
}

// Keys typed quickly are one search even when the program is slow to handle
// each: the pause is measured between the moments the keys went down.
TEST_F(ListView, ASlowHandlerDoesNotSplitASearch) {
    Lines().SetText("alpha\nbeta\nbanana\nbob\n");
    box->SetItemIndex(0);
    PauseTyping();
    const auto slow = std::chrono::milliseconds(NativeTypingInterval() + 50);
    keyHandler = [slow](uint16_t&) { std::this_thread::sleep_for(slow); };
    drive::TypeQuickly(*box, "bo");
    keyHandler = nullptr;
    ExpectCurrent(3); // "bo" as one prefix; apart, "o" would find nothing after "beta"
    EXPECT_EQ(clicks, 2);
}

} // namespace
