// The Win32 list through its own messages: what the list box shows must be
// the store; program changes raise no OnClick and the user's do; keys,
// clicks and typed characters reach the list box's rules, and a key they
// used does nothing more.
#include "platform/win32/Win32FormFixture.h"

#include <cwctype>

namespace {

TEST_F(FormTest, ProgramChangesKeepTheListBoxInStepAndRaiseNoClick) {
    const struct {
        const char* what;
        std::function<void(TListBoxStrings&)> change;
        int current;
    } changes[] = {
        {"fill", [](TListBoxStrings& l) { l.SetText("a\nb\nc\nd\n"); }, -1},
        {"pick", [](TListBoxStrings& l) { l.SetItemIndex(2); }, 2},
        {"insert above", [](TListBoxStrings& l) { l.Insert(0, "x"); }, 3},
        {"insert below", [](TListBoxStrings& l) { l.Insert(5, "y"); }, 3},
        {"delete above", [](TListBoxStrings& l) { l.Delete(1); }, 2},
        {"write current", [](TListBoxStrings& l) { l.Put(2, "written"); }, 2},
        {"exchange", [](TListBoxStrings& l) { l.Exchange(1, 2); }, 2},
        {"append", [](TListBoxStrings& l) {
             TStringList more;
             more.SetText("m\nn\n");
             l.AddStrings(more);
         }, 2},
        {"delete current", [](TListBoxStrings& l) { l.Delete(2); }, -1},
        {"add", [](TListBoxStrings& l) { l.Add("z"); }, -1},
        {"pick last", [](TListBoxStrings& l) { l.SetItemIndex(l.Count() - 1); }, 6},
        {"clear", [](TListBoxStrings& l) { l.Clear(); }, -1},
    };
    for (const auto& c : changes) {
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

TEST_F(FormTest, AMillionLinesAreCountedShownAndScrolledToTheLast) {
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
    EXPECT_GT(top + r.bottom / 16, 999999) << "the last line is in view";
    SCROLLINFO info{sizeof(info), SIF_RANGE, 0, 0, 0, 0, 0};
    ASSERT_TRUE(GetScrollInfo(list, SB_VERT, &info));
    EXPECT_EQ(info.nMax, 999999) << "the scroll bar spans every line";

    Key(VK_HOME);
    ExpectShown(0);
    Key(VK_END);
    ExpectShown(999999);
    EXPECT_EQ(clicks, 2);
    // A click on the last row shown.
    Lines().SetItemIndex(0);
    Ask(LB_SETTOPINDEX, 999999 - r.bottom / 16 + 1);
    ClickList(WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON, RowY(999998));
    ExpectShown(999998);
}

// A page key goes to the other end of the page, as in the system's list
// boxes: the line that was current stays in view.
TEST_F(FormTest, KeysTheListHandlesMoveTheLineAndRaiseClick) {
    Fill(100);
    Lines().SetItemIndex(10);
    Key(VK_END);
    ExpectShown(99);
    Key(VK_HOME);
    ExpectShown(0);
    RECT r;
    GetClientRect(list, &r);
    const int page = r.bottom / 16;
    ASSERT_GT(page, 10) << "a page of 430 pixels holds more than ten rows";
    Key(VK_NEXT);
    ExpectShown(page - 1);
    EXPECT_EQ(Ask(LB_GETTOPINDEX), 0);
    Key(VK_NEXT);
    ExpectShown(2 * page - 2);
    Key(VK_PRIOR);
    ExpectShown(page - 1);
    Key(VK_PRIOR);
    ExpectShown(0);
    Key(VK_DOWN);
    ExpectShown(1);
    EXPECT_EQ(clicks, 7);
}

TEST_F(FormTest, KeyDownComesFirstWithTheVirtualKeyAndShift) {
    Fill(3);
    Lines().SetItemIndex(0);
    Key(VK_INSERT, 0, true);
    Key(VK_LEFT, 0, false, true);
    Key(VK_DELETE);
    Key('A', L'a');
    ASSERT_EQ(keys.size(), 4u);
    EXPECT_EQ(keys[0].first, TKey::Insert);
    EXPECT_TRUE(keys[0].second.Contains(ssShift));
    EXPECT_EQ(keys[1].first, TKey::Left);
    EXPECT_TRUE(keys[1].second.Contains(ssCtrl));
    EXPECT_FALSE(keys[1].second.Contains(ssShift));
    EXPECT_EQ(keys[2].first, TKey::Delete);
    EXPECT_EQ(keys[3].first, TKey('A'));
}

TEST_F(FormTest, AKeyTakenOrFailedIsNotHandledByTheList) {
    Lines().SetText("alpha\nbeta\ngamma\n");
    Lines().SetItemIndex(0);
    keyHandler = [](uint16_t& key) {
        if (TKey(key) == TKey::Down || key == 'G')
            key = 0;
    };
    Key(VK_DOWN);
    ExpectShown(0);
    Key('G', L'g'); // nor does the list search for the character it types
    ExpectShown(0);
    Key(VK_END); // left as it was: the list handles it
    ExpectShown(2);
    EXPECT_EQ(clicks, 1);
    keyHandler = [](uint16_t&) { throw Exception("key failed"); };
    Key(VK_HOME);
    ExpectShown(2);
    EXPECT_EQ(errors, std::vector<AnsiString>{"key failed"});
}

// The list offers no action of its own beyond moving and searching.
TEST_F(FormTest, NoOtherKeyOfTheListChangesAnything) {
    Fill(3);
    Lines().SetItemIndex(1);
    const struct {
        WORD key;
        wchar_t typed;
        bool ctrl;
    } pressed[] = {
        {'C', 0x03, true}, {VK_INSERT, 0, true}, {'A', 0x01, true}, {VK_RETURN, L'\r', false},
        {VK_F2, 0, false}, {VK_ESCAPE, 0x1B, false}, {VK_SPACE, L' ', true},
    };
    for (const auto& k : pressed) {
        Key(k.key, k.typed, false, k.ctrl);
        SCOPED_TRACE(k.key);
        ExpectShown(1);
    }
    EXPECT_EQ(Lines().Text(), "line 0\r\nline 1\r\nline 2\r\n");
    EXPECT_EQ(clicks, 0);
}

// The double-click time, which the list's typing interval follows, set for
// each typed character and put back after: the steps below pause longer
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

// Characters typed within the typing interval make one prefix, sought from
// the current line on; after a pause, or when one character is typed again
// and again, the search starts after the current line and goes round past
// the last. Case is ignored.
TEST_F(FormTest, TypedCharactersSearchForTheLineTheyStart) {
    Lines().SetText("alpha\nbeta\ngamma\nBravo\nalso\n");
    Lines().SetItemIndex(0);
    TypingInterval interval;
    const struct {
        wchar_t typed;
        bool joined;
        int line;
    } steps[] = {
        {L'g', false, 2}, {L'b', false, 3}, {L'b', false, 1}, {L'A', false, 4},
        {L'z', false, 4}, // no line starts with it
        {L'a', false, 0}, {L'l', true, 0}, // "al": the current line starts with it
        {L's', true, 4},                   // "als"
        {L'b', false, 1}, {L'b', true, 3}, {L'b', true, 1}, // "b" again and again
        {L'B', false, 3}, {L'E', true, 1},                  // "BE"
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(testing::Message() << char(s.typed) << (s.joined ? " joined" : " new"));
        interval.Before(s.joined);
        Key(WORD(towupper(s.typed)), s.typed);
        ExpectShown(s.line);
    }
    EXPECT_EQ(clicks, 11);
}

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

TEST_F(FormTest, OnlyTheLeftButtonPicksALineAndOnlyOnARow) {
    Fill(5);
    Lines().SetItemIndex(1);
    ClickList(WM_RBUTTONDOWN, WM_RBUTTONUP, MK_RBUTTON, RowY(3));
    ClickList(WM_MBUTTONDOWN, WM_MBUTTONUP, MK_MBUTTON, RowY(3));
    ClickList(WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON, RowY(4) + 200); // below the last row
    ExpectShown(1);
    EXPECT_EQ(clicks, 0);
    ClickList(WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON, RowY(3));
    ExpectShown(3);
    EXPECT_EQ(clicks, 1);
}

// A change far from the current line keeps the user's scrolling; a change
// that moves the current line, or a line the program picks, is scrolled to.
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
