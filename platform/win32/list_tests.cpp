// What only the Win32 list shows: the system list box's own count,
// selection, top row and scroll bar, its drawing through GDI, and the code
// page its typed characters come in. Every promise the list keeps on every
// system (index rules, keys, typed search, clicks, drags, OnClick) is in
// platform/contract/, run here as windows.contract; these read the list box
// through its LB_ messages, so they stay with Win32.
#include "platform/win32/Win32FormFixture.h"
#include "platform/contract/ListChanges.h"

#include <cwctype>

namespace {

// The list box keeps no lines of its own: its count and selection are the
// store's after every change.
TEST_F(FormTest, ProgramChangesKeepTheListBoxsCountAndSelectionInStep) {
    for (const TListChange& c : ProgramListChanges()) {
        c.change(Lines());
        Pump();
        SCOPED_TRACE(c.what);
        ExpectShown(c.current);
    }
    EXPECT_EQ(clicks, 0);
}

// The rows are drawn from the store: the current one highlighted, each with
// its text.
TEST_F(FormTest, RowsShowTheirLinesAndTheCurrentOneHighlighted) {
    Lines().SetText("db #00\n\nMMMMMMMM\n");
    Lines().SetItemIndex(0);
    Pump();
    UpdateWindow(list);
    HDC dc = GetDC(list);
    const auto inks = [dc](int row, COLORREF background) {
        int ink = 0;
        for (int y = row * 16; y < row * 16 + 16; ++y)
            for (int x = 0; x < 80; ++x)
                ink += GetPixel(dc, x, y) != background;
        return ink;
    };
    EXPECT_EQ(GetPixel(dc, 300, 8), GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_EQ(GetPixel(dc, 300, 16 + 8), GetSysColor(COLOR_WINDOW));
    EXPECT_GT(inks(0, GetSysColor(COLOR_HIGHLIGHT)), 20) << "the current row's text";
    EXPECT_EQ(inks(1, GetSysColor(COLOR_WINDOW)), 0) << "an empty line";
    EXPECT_GT(inks(2, GetSysColor(COLOR_WINDOW)), 20);
    EXPECT_EQ(inks(3, GetSysColor(COLOR_WINDOW)), 0) << "below the last row";
    ReleaseDC(list, dc);
}

// A million lines: the list box counts them all, and its scroll bar, whose
// position the messages give in 16 bits, spans them.
TEST_F(FormTest, TheScrollBarSpansAMillionLines) {
    std::string text;
    text.reserve(1000000 * 8);
    for (int i = 0; i < 1000000; ++i)
        text += "l" + std::to_string(i) + "\n";
    Lines().SetText(text);
    Lines().SetItemIndex(999999);
    Pump();
    ExpectShown(999999);
    RECT r;
    GetClientRect(list, &r);
    const LRESULT top = Ask(LB_GETTOPINDEX);
    EXPECT_LE(top, 999999);
    EXPECT_GT(top + r.bottom / 16, 999999) << "the list box's top row shows the last line";
    SCROLLINFO info{sizeof(info), SIF_RANGE, 0, 0, 0, 0, 0};
    ASSERT_TRUE(GetScrollInfo(list, SB_VERT, &info));
    EXPECT_EQ(info.nMax, 999999) << "the scroll bar spans every line";
}

// The double-click time, which the list's typing interval follows, set for
// each typed character and put back after: the test below pauses longer
// than a short interval, and type well within a long one, whatever the
// machine's load.
class TypingInterval {
public:
    TypingInterval() : saved_(GetDoubleClickTime()) {}
    ~TypingInterval() { SystemParametersInfoW(SPI_SETDOUBLECLICKTIME, saved_, nullptr, 0); }
    TypingInterval(const TypingInterval&) = delete;
    TypingInterval& operator=(const TypingInterval&) = delete;

    // The next character starts a new search, or goes on with the last.
    void Before(bool joined) {
        SystemParametersInfoW(SPI_SETDOUBLECLICKTIME, joined ? 5000 : 1, nullptr, 0);
        if (joined) {
            ASSERT_GE(NativeTypingInterval(), 5000);
        } else {
            ASSERT_LE(NativeTypingInterval(), 5);
            Sleep(20);
        }
    }

private:
    UINT saved_;
};

// A typed character is the byte the code page has for it, and a letter of
// the code page is found in either case: the 8-bit lines are the system's
// text.
TEST_F(FormTest, TypedLettersAreTheCodePagesBytes) {
    if (GetACP() != 1252)
        GTEST_SKIP() << "the test's letters are those of code page 1252, not " << GetACP();
    // S with caron: U+0160 typed, 0x8A in the code page, 0x9A in lower case.
    Lines().SetText("saab\n`\n\x9Akoda\n");
    Lines().SetItemIndex(0);
    TypingInterval interval;
    interval.Before(false);
    Key('S', L'\u0160');
    ExpectShown(2);
    interval.Before(false);
    Key('S', L'\u0161');
    ExpectShown(2); // the only line that starts with it
    interval.Before(false);
    Key('X', L'\u20AC'); // the euro sign is 0x80 in the code page; no line has it
    ExpectShown(2);
}

// A change far from the current line keeps the user's scrolling; a change
// that moves the current line, or a line the program picks, is scrolled to.
// The user scrolls here with the list box's own LB_SETTOPINDEX, which the
// driver has no input for.
TEST_F(FormTest, OnlyAMovedCurrentLineIsScrolledTo) {
    Fill(1000);
    Lines().SetItemIndex(0);
    Ask(LB_SETTOPINDEX, 900);
    const LRESULT scrolled = Ask(LB_GETTOPINDEX);
    ASSERT_GT(scrolled, 0);

    Lines().Insert(500, "far below");
    Lines().Delete(600);
    Lines().Put(0, "written");
    EXPECT_EQ(Ask(LB_GETTOPINDEX), scrolled);
    {
        Batch batch(Lines());
        Lines().Exchange(700, 701);
    }
    EXPECT_EQ(Ask(LB_GETTOPINDEX), scrolled);

    Lines().Insert(0, "above"); // the current line moves to row 1
    EXPECT_LT(Ask(LB_GETTOPINDEX), 10);

    Ask(LB_SETTOPINDEX, 900);
    Lines().SetItemIndex(2);
    EXPECT_LT(Ask(LB_GETTOPINDEX), 10);
    EXPECT_EQ(clicks, 0);
}

} // namespace
