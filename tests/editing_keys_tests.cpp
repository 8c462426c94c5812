#include <QClipboard>

#include "tests/EditingFixture.h"
#include "platform/qt/ListView.h"

namespace {

using namespace editing_test;

using Keys = EditingTest;

struct KeyCase {
    const char* what;
    int key;
    Qt::KeyboardModifiers modifiers;
    std::string before;
    int current;
    std::string after;
    int currentAfter;
    int redraws; // the command's own, the handler's, and one more through OnClick
    int clicks;
};

// Real key events reach the list's widget, as typed by the user.
TEST_F(Keys, RunTheirCommandsAndRedrawAsTheKeyTableSays) {
    const auto none = Qt::NoModifier, shift = Qt::ShiftModifier, ctrl = Qt::ControlModifier,
               alt = Qt::AltModifier;
    const KeyCase cases[] = {
        // The arrows: the command, then one more redraw; the list adds no move.
        {"Left rolls left", Qt::Key_Left, none, "A B C", 1, "A B< C", 1, 2, 0},
        {"Ctrl+Left rolls left", Qt::Key_Left, ctrl, "A B C", 1, "A B< C", 1, 2, 0},
        {"Shift+Left rolls left", Qt::Key_Left, shift, "A B C", 1, "A B< C", 1, 2, 0},
        {"Right rolls right", Qt::Key_Right, none, "A B C", 1, "A B> C", 1, 2, 0},
        {"Alt+Right rolls right", Qt::Key_Right, alt, "A B C", 1, "A B> C", 1, 2, 0},
        {"Down steps one line", Qt::Key_Down, none, "A B C", 0, "A B C", 1, 2, 0},
        {"Ctrl+Down steps one line", Qt::Key_Down, ctrl, "A B C", 0, "A B C", 1, 2, 0},
        {"Down on the last line wraps", Qt::Key_Down, none, "A B C", 2, "A B C", 0, 2, 0},
        {"Up steps one line", Qt::Key_Up, none, "A B C", 2, "A B C", 1, 2, 0},
        {"Up on line 0 wraps", Qt::Key_Up, none, "A B C", 0, "A B C", 2, 2, 0},
        {"Shift+Up steps one line", Qt::Key_Up, shift, "A B C", 2, "A B C", 1, 2, 0},
        // Insert and Delete: the command's redraw only.
        {"Insert adds a blank frame", Qt::Key_Insert, none, "A B C", 1, "A B 0 C", 2, 1, 0},
        {"Ctrl+Insert adds a blank frame", Qt::Key_Insert, ctrl, "A B C", 1, "A B 0 C", 2, 1, 0},
        {"Shift+Insert duplicates", Qt::Key_Insert, shift, "A B C", 1, "A B B C", 2, 1, 0},
        {"Ctrl+Shift+Insert duplicates", Qt::Key_Insert, ctrl | shift, "A B C", 1, "A B B C", 2, 1,
         0},
        {"Delete deletes", Qt::Key_Delete, none, "A B C", 1, "A C", 1, 1, 0},
        {"Shift+Delete deletes", Qt::Key_Delete, shift, "A B C", 1, "A C", 1, 1, 0},
        {"Delete of the only frame", Qt::Key_Delete, none, "A", 0, "A", 0, 0, 0},
        // With no lines the commands find nothing to work on; the arrows
        // still redraw once more.
        {"Left with no lines", Qt::Key_Left, none, "", -1, "", -1, 1, 0},
        {"Shift+Insert with no lines", Qt::Key_Insert, shift, "", -1, "", -1, 0, 0},
        // Keys the list handles itself: a redraw first, one more when it moves.
        {"Home", Qt::Key_Home, none, "A B C", 2, "A B C", 0, 2, 1},
        {"End", Qt::Key_End, none, "A B C", 0, "A B C", 2, 2, 1},
        {"Page Down", Qt::Key_PageDown, none, "A B C", 0, "A B C", 2, 2, 1},
        {"Page Up", Qt::Key_PageUp, none, "A B C", 2, "A B C", 0, 2, 1},
        {"Home on line 0 moves nothing", Qt::Key_Home, none, "A B C", 0, "A B C", 0, 1, 0},
        {"a letter no line begins with", Qt::Key_X, none, "A B C", 1, "A B C", 1, 1, 0},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.what);
        Start(c.before, c.current);
        const QString text = c.key == Qt::Key_X ? "x" : QString();
        SendKey(c.key, c.modifiers, text);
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
        int key;
        Qt::KeyboardModifiers modifiers;
        int repeats;
        std::string before;
        int current;
        std::string after;
        int currentAfter;
    } cases[] = {
        {"Down", Qt::Key_Down, Qt::NoModifier, 3, "A B C D E", 0, "A B C D E", 3},
        {"Up", Qt::Key_Up, Qt::NoModifier, 3, "A B C D E", 1, "A B C D E", 3},
        {"Insert", Qt::Key_Insert, Qt::NoModifier, 3, "A B", 0, "A 0 0 0 B", 3},
        {"Shift+Insert", Qt::Key_Insert, Qt::ShiftModifier, 2, "A B", 1, "A B B B", 3},
        {"Delete", Qt::Key_Delete, Qt::NoModifier, 3, "A B C D E", 1, "A E", 1},
        {"Left, nine times", Qt::Key_Left, Qt::NoModifier, 9, "A B", 0, "A B", 0},
        {"Right", Qt::Key_Right, Qt::NoModifier, 1, "A B", 1, "A B>", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Start(c.before, c.current);
        SendKey(c.key, c.modifiers); // the first press
        for (int i = 1; i < c.repeats; ++i)
            SendKey(c.key, c.modifiers, {}, true);
        EXPECT_EQ(TokensOf(Lines()), Normal(c.after));
        EXPECT_EQ(Lines().ItemIndex(), c.currentAfter);
    }
}

TEST_F(Keys, AClickOnARowRedrawsOnce) {
    Start("A B C", 0);
    TListView* view = ListViewOf(form->ListBoxFrames);
    const QPoint at = view->RowRect(2).center();
    for (auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, at, view->viewport()->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &event);
    }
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
        int key;
        Qt::KeyboardModifiers modifiers;
        const char* text;
    } cases[] = {
        {"Ctrl+A", Qt::Key_A, Qt::ControlModifier, "\x01"},
        {"Tab", Qt::Key_Tab, Qt::NoModifier, "\t"},
        {"Shift+Tab", Qt::Key_Backtab, Qt::ShiftModifier, ""},
        {"Space", Qt::Key_Space, Qt::NoModifier, " "},
        {"Ctrl+Space", Qt::Key_Space, Qt::ControlModifier, " "},
        {"Return", Qt::Key_Return, Qt::NoModifier, "\r"},
        {"Enter", Qt::Key_Enter, Qt::KeypadModifier, "\r"},
        {"Escape", Qt::Key_Escape, Qt::NoModifier, "\x1b"},
        {"F2", Qt::Key_F2, Qt::NoModifier, ""},
        {"Ctrl+C", Qt::Key_C, Qt::ControlModifier, "\x03"},
        {"Ctrl+X", Qt::Key_X, Qt::ControlModifier, "\x18"},
        {"Ctrl+V", Qt::Key_V, Qt::ControlModifier, "\x16"},
        {"Backspace", Qt::Key_Backspace, Qt::NoModifier, "\b"},
    };
    TListView* view = ListViewOf(form->ListBoxFrames);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Start("A B C D", 2);
        form->ListBoxFrames->SetFocus();
        QApplication::processEvents();
        ASSERT_TRUE(form->ListBoxFrames->Focused());
        QApplication::clipboard()->setText("exported earlier");
        paints.count = 0;
        SendKey(c.key, c.modifiers, QString::fromLatin1(c.text));
        EXPECT_EQ(TokensOf(Lines()), "A B C D");
        EXPECT_EQ(Lines().ItemIndex(), 2);
        EXPECT_EQ(view->HighlightedRow(), 2);
        EXPECT_TRUE(form->ListBoxFrames->Focused());
        EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "exported earlier");
        EXPECT_EQ(Redraws(), 1);
        EXPECT_EQ(clicks, 0);
    }
}

} // namespace
