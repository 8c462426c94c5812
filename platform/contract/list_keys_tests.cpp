// The list's keys on every system: the handler sees each key first, the
// list moves its line with the arrows, Home, End and the page keys, typed
// characters search, and nothing else does anything.
#include "platform/contract/LayerFixture.h"

#include <cctype>
#include <chrono>
#include <iostream>

namespace {

using ListKeys = LayerTest;

// A page key moves by the rows the system's own lists page by: the new line
// ends up at the bottom of the page.
TEST_F(ListKeys, APageKeyMovesByTheSystemsPage) {
    const drive::TListLook look = Look();
    ASSERT_GT(look.RowsShown, 10) << "430 pixels hold more than ten rows of 16";
    // Qt's item views page by a whole page of rows; Windows' list boxes by
    // one row less, so that the line that was current stays in view.
    EXPECT_TRUE(PageRows() == look.RowsShown || PageRows() == look.RowsShown - 1) << PageRows();
    Fill(100);
    box->SetItemIndex(0);
    Key(TKey::PageDown);
    ExpectCurrent(PageRows());
    EXPECT_EQ(Look().TopRow, PageRows() - look.RowsShown + 1);
    Key(TKey::PageUp);
    ExpectCurrent(0);
    EXPECT_EQ(Look().TopRow, 0);
    EXPECT_EQ(clicks, 2);
}

// With no line current each key picks the first (End the last); the keys
// stop at the ends; one column has nowhere to go left or right.
TEST_F(ListKeys, KeysTheListHandlesMoveTheLineAndRaiseClick) {
    Fill(100);
    const int page = PageRows();
    const struct {
        TKey key;
        int from, to;
    } cases[] = {
        {TKey::Up, -1, 0},          {TKey::Down, -1, 0},         {TKey::Left, -1, 0},
        {TKey::Right, -1, 0},       {TKey::PageDown, -1, 0},     {TKey::PageUp, -1, 0},
        {TKey::Home, -1, 0},        {TKey::End, -1, 99},         {TKey::Up, 0, 0},
        {TKey::Down, 99, 99},       {TKey::Down, 7, 8},          {TKey::Up, 7, 6},
        {TKey::Left, 7, 7},         {TKey::Right, 7, 7},         {TKey::Home, 50, 0},
        {TKey::End, 10, 99},        {TKey::PageDown, 10, 10 + page},
        {TKey::PageDown, 98, 99},   {TKey::PageUp, 10 + page, 10}, {TKey::PageUp, 3, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << int(c.key) << " from " << c.from);
        box->SetItemIndex(c.from);
        clicks = 0;
        Key(c.key);
        ExpectCurrent(c.to);
        EXPECT_EQ(clicks, c.from == c.to ? 0 : 1);
        EXPECT_TRUE(InView(c.to));
    }
}

TEST_F(ListKeys, KeyDownComesFirstWithTheVirtualKeyAndShift) {
    Fill(3);
    box->SetItemIndex(0);
    Key(TKey::Insert, {ssShift});
    Key(TKey::Left, {ssCtrl});
    Key(TKey::Delete);
    Key(TKey('A'), {}, "a");
    drive::PressKey(*box, TKey::Down, {}, {}, {.Repeat = true});
    ASSERT_EQ(keys.size(), 5u);
    EXPECT_EQ(keys[0].first, TKey::Insert);
    EXPECT_TRUE(keys[0].second.Contains(ssShift));
    EXPECT_EQ(keys[1].first, TKey::Left);
    EXPECT_TRUE(keys[1].second.Contains(ssCtrl));
    EXPECT_FALSE(keys[1].second.Contains(ssShift));
    EXPECT_EQ(keys[2].first, TKey::Delete);
    EXPECT_EQ(keys[3].first, TKey('A'));
    EXPECT_EQ(keys[4].first, TKey::Down) << "a repeat too";
    ExpectCurrent(1);
}

// A key the handler sets to 0 or fails on is nobody's: the list neither
// moves nor searches for the character it types.
TEST_F(ListKeys, AKeyTakenOrFailedIsNotHandledByTheList) {
    Lines().SetText("alpha\nbeta\ngamma\n");
    box->SetItemIndex(0);
    keyHandler = [](uint16_t& key) {
        if (TKey(key) == TKey::Down || key == 'G')
            key = 0;
    };
    Key(TKey::Down);
    ExpectCurrent(0);
    PauseTyping();
    Key(TKey('G'), {}, "g");
    ExpectCurrent(0);
    Key(TKey::End); // left as it was: the list handles it
    ExpectCurrent(2);
    EXPECT_EQ(clicks, 1);
    keyHandler = [](uint16_t&) { throw Exception("key failed"); };
    Key(TKey::Home);
    Key(TKey('A'), {}, "a");
    ExpectCurrent(2);
    EXPECT_EQ(errors, (std::vector<AnsiString>{"key failed", "key failed"}));
}

// The list offers no action of its own beyond moving and searching: the
// copy keys in particular must not replace what the user exported.
TEST_F(ListKeys, NoOtherKeyChangesTheLinesOrTheClipboard) {
    Fill(3);
    box->SetItemIndex(1);
    drive::PutOnClipboard(drive::TClipboardFormat::Text, "exported earlier");
    const struct {
        TKey key;
        TShiftState shift;
        const char* typed;
    } pressed[] = {
        {TKey('C'), {ssCtrl}, "\x03"}, {TKey::Insert, {ssCtrl}, ""}, {TKey('A'), {ssCtrl}, "\x01"},
        {TKey('X'), {ssCtrl}, "\x18"}, {TKey::Return, {}, "\r"},     {TKey(113), {}, ""},
        {TKey::Escape, {}, "\x1b"},    {TKey::Space, {ssCtrl}, " "}, {TKey::Back, {}, "\b"},
    };
    for (const auto& k : pressed) {
        SCOPED_TRACE(testing::Message() << "key " << int(k.key));
        Key(k.key, k.shift, k.typed);
        ExpectCurrent(1);
        const std::string held = drive::ReadClipboard(drive::TClipboardFormat::Text).value_or("");
        EXPECT_EQ(held.substr(0, held.find('\0')), "exported earlier");
    }
    EXPECT_EQ(Lines().Text(), "line 0\r\nline 1\r\nline 2\r\n");
    EXPECT_EQ(clicks, 0);
}

// Characters typed within the system's typing interval make one prefix,
// sought from the current line on; a character after a pause starts a
// search after the current line, and one character typed again and again
// goes through the lines that start with it. Both go round past the last
// line, and case is ignored, accented letters included.
TEST_F(ListKeys, TypedCharactersSearchForTheLineTheyStart) {
    Lines().SetText("alpha\napple\nbeta\nBanana\ngamma\n\xC9t\xE9\n");
    const auto interval = std::chrono::milliseconds(NativeTypingInterval());
    const struct {
        int from;
        const char* typed;
        bool joined;
        std::vector<int> current;
    } cases[] = {
        {0, "ba", true, {2, 3}},   {0, "ba", false, {2, 0}},    {0, "aaa", true, {1, 0, 1}},
        {0, "aaa", false, {1, 0, 1}}, {0, "GA", true, {4, 4}},  {0, "x", false, {0}},
        {-1, "b", false, {2}},     {3, "b", false, {2}},        {4, "a", false, {0}},
        {1, "ap", true, {0, 1}},   {0, "\xE9", false, {5}},     {5, "\xC9T", true, {5, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.typed << (c.joined ? "\" joined" : "\" apart")
                                        << " from " << c.from);
        box->SetItemIndex(c.from);
        std::vector<int> current;
        auto startedAt = std::chrono::steady_clock::now();
        for (const char* t = c.typed; *t; ++t) {
            if (t == c.typed || !c.joined) {
                PauseTyping();
                startedAt = std::chrono::steady_clock::now();
            }
            const auto byte = static_cast<unsigned char>(*t);
            const TKey key = byte < 0x80 ? TKey(std::toupper(byte)) : TKey::Unknown;
            Key(key, {}, std::string_view(t, 1));
            current.push_back(box->ItemIndex());
        }
        // A machine that stalled longer than the interval between the
        // characters typed together typed them apart: nothing to state then.
        if (c.joined && std::chrono::steady_clock::now() - startedAt >= interval) {
            std::cout << "skipped: typing took longer than the interval\n";
            continue;
        }
        EXPECT_EQ(current, c.current);
        EXPECT_EQ(Look().HighlightedRow, c.current.back());
    }
}

} // namespace
