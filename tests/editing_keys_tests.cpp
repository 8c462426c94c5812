#include "tests/EditingFixture.h"

namespace {

using namespace editing_test;

using Keys = EditingTest;

struct KeyCase {
    const char* what;
    TKey key;
    TShiftState shift;
    std::string before;
    int current;
    std::string after;
    int currentAfter;
    int redraws; // the command's own, the handler's, and one more through OnClick
    int clicks;
};

// Real key events reach the list's widget, as typed by the user.
TEST_F(Keys, RunTheirCommandsAndRedrawAsTheKeyTableSays) {
    const TShiftState none, shift{ssShift}, ctrl{ssCtrl}, alt{ssAlt}, ctrlShift{ssCtrl, ssShift};
    const KeyCase cases[] = {
        // The arrows: the command, then one more redraw; the list adds no move.
        {"Left rolls left", TKey::Left, none, "A B C", 1, "A B< C", 1, 2, 0},
        {"Ctrl+Left rolls left", TKey::Left, ctrl, "A B C", 1, "A B< C", 1, 2, 0},
        {"Shift+Left rolls left", TKey::Left, shift, "A B C", 1, "A B< C", 1, 2, 0},
        {"Right rolls right", TKey::Right, none, "A B C", 1, "A B> C", 1, 2, 0},
        {"Alt+Right rolls right", TKey::Right, alt, "A B C", 1, "A B> C", 1, 2, 0},
        {"Down steps one line", TKey::Down, none, "A B C", 0, "A B C", 1, 2, 0},
        {"Ctrl+Down steps one line", TKey::Down, ctrl, "A B C", 0, "A B C", 1, 2, 0},
        {"Down on the last line wraps", TKey::Down, none, "A B C", 2, "A B C", 0, 2, 0},
        {"Up steps one line", TKey::Up, none, "A B C", 2, "A B C", 1, 2, 0},
        {"Up on line 0 wraps", TKey::Up, none, "A B C", 0, "A B C", 2, 2, 0},
        {"Shift+Up steps one line", TKey::Up, shift, "A B C", 2, "A B C", 1, 2, 0},
        // Insert and Delete: the command's redraw only.
        {"Insert adds a blank frame", TKey::Insert, none, "A B C", 1, "A B 0 C", 2, 1, 0},
        {"Ctrl+Insert adds a blank frame", TKey::Insert, ctrl, "A B C", 1, "A B 0 C", 2, 1, 0},
        {"Shift+Insert duplicates", TKey::Insert, shift, "A B C", 1, "A B B C", 2, 1, 0},
        {"Ctrl+Shift+Insert duplicates", TKey::Insert, ctrlShift, "A B C", 1, "A B B C", 2, 1, 0},
        {"Delete deletes", TKey::Delete, none, "A B C", 1, "A C", 1, 1, 0},
        {"Shift+Delete deletes", TKey::Delete, shift, "A B C", 1, "A C", 1, 1, 0},
        {"Delete of the only frame", TKey::Delete, none, "A", 0, "A", 0, 0, 0},
        // With no lines the commands find nothing to work on; the arrows
        // still redraw once more.
        {"Left with no lines", TKey::Left, none, "", -1, "", -1, 1, 0},
        {"Shift+Insert with no lines", TKey::Insert, shift, "", -1, "", -1, 0, 0},
        // Keys the list handles itself: a redraw first, one more when it moves.
        {"Home", TKey::Home, none, "A B C", 2, "A B C", 0, 2, 1},
        {"End", TKey::End, none, "A B C", 0, "A B C", 2, 2, 1},
        {"Page Down", TKey::PageDown, none, "A B C", 0, "A B C", 2, 2, 1},
        {"Page Up", TKey::PageUp, none, "A B C", 2, "A B C", 0, 2, 1},
        {"Home on line 0 moves nothing", TKey::Home, none, "A B C", 0, "A B C", 0, 1, 0},
        {"a letter no line begins with", TKey('X'), none, "A B C", 1, "A B C", 1, 1, 0},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.what);
        Start(c.before, c.current);
        SendKey(c.key, c.shift, c.key == TKey('X') ? "x" : "");
        EXPECT_EQ(TokensOf(Lines()), Normal(c.after));
        EXPECT_EQ(Lines().ItemIndex(), c.currentAfter);
        EXPECT_EQ(Redraws(), c.redraws);
        EXPECT_EQ(clicks, c.clicks);
        if (c.redraws > 0) {
            EXPECT_TRUE(ShowsCurrentLine());
        }
        EXPECT_EQ(errors, std::vector<AnsiString>{});
    }
}

// A key held down sends repeats; every one runs the command.
TEST_F(Keys, HeldKeysRepeatTheirCommand) {
    struct Case {
        const char* what;
        TKey key;
        TShiftState shift;
        int repeats;
        std::string before;
        int current;
        std::string after;
        int currentAfter;
    } cases[] = {
        {"Down", TKey::Down, TShiftState(), 3, "A B C D E", 0, "A B C D E", 3},
        {"Up", TKey::Up, TShiftState(), 3, "A B C D E", 1, "A B C D E", 3},
        {"Insert", TKey::Insert, TShiftState(), 3, "A B", 0, "A 0 0 0 B", 3},
        {"Shift+Insert", TKey::Insert, TShiftState{ssShift}, 2, "A B", 1, "A B B B", 3},
        {"Delete", TKey::Delete, TShiftState(), 3, "A B C D E", 1, "A E", 1},
        {"Left, nine times", TKey::Left, TShiftState(), 9, "A B", 0, "A B", 0},
        {"Right", TKey::Right, TShiftState(), 1, "A B", 1, "A B>", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Start(c.before, c.current);
        SendKey(c.key, c.shift); // the first press
        for (int i = 1; i < c.repeats; ++i)
            SendKey(c.key, c.shift, {}, {.Repeat = true});
        EXPECT_EQ(TokensOf(Lines()), Normal(c.after));
        EXPECT_EQ(Lines().ItemIndex(), c.currentAfter);
    }
}

TEST_F(Keys, AClickOnARowRedrawsOnce) {
    Start("A B C", 0);
    // The middle of row 2, as the list draws it.
    const drive::TListLook look = drive::LookOf(*form->ListBoxFrames);
    const int x = (look.ClientWidth - 1) / 2;
    const int y = (2 - look.TopRow) * look.RowHeight + (look.RowHeight - 1) / 2;
    drive::MouseDown(*form->ListBoxFrames, TMouseButton::mbLeft, {ssLeft}, x, y);
    drive::MouseUp(*form->ListBoxFrames, TMouseButton::mbLeft, {}, x, y);
    EXPECT_EQ(Lines().ItemIndex(), 2);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(Redraws(), 1);
    EXPECT_TRUE(ShowsCurrentLine());
}

// The handler itself: only the arrows take the key from the list, and the
// code is compared whole, so a code that only ends in an arrow's byte is no
// arrow.
TEST_F(Keys, OnlyTheArrowsAreTakenFromTheList) {
    struct Case {
        uint16_t key;
        TShiftState shift;
        uint16_t keyAfter;
        std::string after;
        int currentAfter;
        int redraws;
    } cases[] = {
        {uint16_t(TKey::Left), {}, 0, "A B< C", 1, 2},
        {uint16_t(TKey::Up), {ssCtrl}, 0, "A B C", 0, 2},
        {uint16_t(TKey::Right), {ssAlt}, 0, "A B> C", 1, 2},
        {uint16_t(TKey::Down), {ssShift}, 0, "A B C", 2, 2},
        {uint16_t(TKey::Insert), {}, uint16_t(TKey::Insert), "A B 0 C", 2, 1},
        {uint16_t(TKey::Insert), {ssShift}, uint16_t(TKey::Insert), "A B B C", 2, 1},
        {uint16_t(TKey::Delete), {}, uint16_t(TKey::Delete), "A C", 1, 1},
        {41, {}, 41, "A B C", 1, 1},
        {42, {}, 42, "A B C", 1, 1},
        {43, {}, 43, "A B C", 1, 1},
        {44, {}, 44, "A B C", 1, 1},
        {uint16_t(TKey::Home), {}, uint16_t(TKey::Home), "A B C", 1, 1},
        {0x100 + uint16_t(TKey::Left), {}, 0x100 + uint16_t(TKey::Left), "A B C", 1, 1},
        {0x100 + uint16_t(TKey::Insert), {}, 0x100 + uint16_t(TKey::Insert), "A B C", 1, 1},
        {0x100 + uint16_t(TKey::Delete), {}, 0x100 + uint16_t(TKey::Delete), "A B C", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << c.key);
        Start("A B C", 1);
        uint16_t key = c.key;
        form->ListBoxFramesKeyDown(form->ListBoxFrames, key, c.shift);
        EXPECT_EQ(key, c.keyAfter);
        EXPECT_EQ(TokensOf(Lines()), Normal(c.after));
        EXPECT_EQ(Lines().ItemIndex(), c.currentAfter);
        EXPECT_EQ(Redraws(), c.redraws);
    }
}

// Keys with no command only redraw: the list takes no action of its own on
// them, neither on the lines, the current line, its highlight, the focus nor
// the clipboard.
TEST_F(Keys, OtherKeysOnlyRedraw) {
    const struct {
        const char* what;
        TKey key;
        TShiftState shift;
        const char* text;
        drive::TKeyFlags flags = {};
    } cases[] = {
        {"Ctrl+A", TKey('A'), {ssCtrl}, "\x01"},
        {"Tab", TKey::Tab, {}, "\t"},
        {"Shift+Tab", TKey::Tab, {ssShift}, ""},
        {"Space", TKey::Space, {}, " "},
        {"Ctrl+Space", TKey::Space, {ssCtrl}, " "},
        {"Return", TKey::Return, {}, "\r"},
        {"Enter", TKey::Return, {}, "\r", {.Keypad = true}},
        {"Escape", TKey::Escape, {}, "\x1b"},
        {"F2", TKey(uint16_t(TKey::F1) + 1), {}, ""},
        {"Ctrl+C", TKey('C'), {ssCtrl}, "\x03"},
        {"Ctrl+X", TKey('X'), {ssCtrl}, "\x18"},
        {"Ctrl+V", TKey('V'), {ssCtrl}, "\x16"},
        {"Backspace", TKey::Back, {}, "\b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Start("A B C D", 2);
        form->ListBoxFrames->SetFocus();
        drive::ProcessEvents();
        ASSERT_TRUE(form->ListBoxFrames->Focused());
        drive::PutOnClipboard(drive::TClipboardFormat::Text, "exported earlier");
        RestartPaintCount();
        SendKey(c.key, c.shift, c.text, c.flags);
        // The program's own redraw; the system may paint the window again
        // later (focus moves), which the look below waits for.
        EXPECT_EQ(Redraws(), 1);
        EXPECT_EQ(TokensOf(Lines()), "A B C D");
        EXPECT_EQ(Lines().ItemIndex(), 2);
        EXPECT_EQ(drive::LookOf(*form->ListBoxFrames).HighlightedRow, 2);
        EXPECT_TRUE(form->ListBoxFrames->Focused());
        EXPECT_EQ(drive::ReadClipboard(drive::TClipboardFormat::Text), "exported earlier");
        EXPECT_EQ(clicks, 0);
    }
}

} // namespace
