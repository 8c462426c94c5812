// The layer's list control on a bare form, placed and sized as the main
// window places its frame list.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QScrollBar>
#include <functional>
#include <chrono>
#include <climits>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/Forms.h"
#include "platform/qt/ListView.h"

namespace {

// The list control on its own: what the program does to it raises no
// OnClick; what the user does raises one per change of the current line.
class ListBoxTest : public testing::Test {
protected:
    void SetUp() override {
        Application->OnException = [this](const Exception& e) { errors.push_back(e.Message()); };
        form = new TForm(Application);
        form->SetClientSize(671, 614);
        box = new TListBox(form);
        box->SetParent(form);
        box->SetBounds(8, 176, 465, 430);
        form->ActiveControl = box;
        // Somewhere else for the keyboard focus to go.
        other = new TListBox(form);
        other->SetParent(form);
        other->SetBounds(479, 176, 100, 100);
        view = ListViewOf(box);
        box->OnClick = [this](TObject* sender) {
            EXPECT_EQ(sender, box);
            ++clicks;
        };
        box->OnKeyDown = [this](TObject*, uint16_t& key, TShiftState shift) {
            keys.push_back({key, shift});
            if (keyHandler)
                keyHandler(key);
        };
        form->Show();
        QApplication::processEvents();
    }
    void TearDown() override {
        form->Close();
        delete form;
        Application->OnException = nullptr;
    }

    TListBoxStrings& Lines() { return *box->Items(); }

    void Fill(int n) {
        Lines().BeginUpdate();
        Lines().Clear();
        for (int i = 0; i < n; ++i)
            Lines().Add("line " + std::to_string(i));
        Lines().EndUpdate();
    }
    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {}) {
        QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
        QApplication::sendEvent(view, &event);
    }
    void ClickRow(int row, Qt::MouseButton button = Qt::LeftButton,
                  Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        ClickAt(view->RowRect(row).center(), button, modifiers);
    }
    void Mouse(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent event(type, at, view->viewport()->mapToGlobal(at), button, held,
                          Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &event);
    }
    void ClickAt(QPoint at, Qt::MouseButton button = Qt::LeftButton,
                 Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        for (auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, at, view->viewport()->mapToGlobal(at), button,
                              type == QEvent::MouseButtonPress ? button : Qt::NoButton, modifiers);
            QApplication::sendEvent(view->viewport(), &event);
        }
    }
    int ShownRow() const { return view->HighlightedRow(); }

    TForm* form = nullptr;
    TListBox* box = nullptr;
    TListBox* other = nullptr;
    TListView* view = nullptr;
    std::vector<AnsiString> errors;
    int clicks = 0;
    std::vector<std::pair<uint16_t, TShiftState>> keys;
    std::function<void(uint16_t&)> keyHandler;
};

TEST_F(ListBoxTest, WhatTheProgramDoesRaisesNoClick) {
    Fill(5);
    box->SetItemIndex(3);
    Lines().Insert(0, "new");
    Lines().Put(4, "written");
    Lines().Delete(1);
    Lines().Add("added");
    box->SetItemIndex(-1);
    box->SetItemIndex(2);
    Lines().Delete(2);
    Lines().Clear();
    Lines().Add("again");
    box->SetItemIndex(0);
    EXPECT_EQ(clicks, 0);
}

TEST_F(ListBoxTest, TheViewShowsTheCurrentLine) {
    Fill(1000);
    box->SetItemIndex(900);
    EXPECT_EQ(ShownRow(), 900);
    EXPECT_TRUE(view->viewport()->rect().contains(view->RowRect(900)))
        << "the current line is scrolled into view";
    Lines().Insert(0, "above");
    EXPECT_EQ(box->ItemIndex(), 901);
    EXPECT_EQ(ShownRow(), 901);
    Lines().Delete(901);
    EXPECT_EQ(ShownRow(), -1);
    box->SetItemIndex(-1);
    EXPECT_EQ(ShownRow(), -1);
}

TEST_F(ListBoxTest, RowsAreSixteenPixelsAndShowEveryByte) {
    Lines().Add("db \xE9\xFF\x01");
    EXPECT_EQ(view->RowRect(0).height(), 16);
    EXPECT_EQ(view->RowText(0), QString::fromLatin1("db \xE9\xFF\x01"));
}

TEST_F(ListBoxTest, AClickOnARowMakesItCurrent) {
    Fill(5);
    box->SetItemIndex(0);
    ClickRow(3);
    EXPECT_EQ(box->ItemIndex(), 3);
    EXPECT_EQ(clicks, 1);
}

TEST_F(ListBoxTest, AClickBelowTheLastRowKeepsTheCurrentLine) {
    Fill(3);
    box->SetItemIndex(1);
    ClickAt(QPoint(20, 300));
    EXPECT_EQ(box->ItemIndex(), 1);
    EXPECT_EQ(ShownRow(), 1);
    EXPECT_EQ(clicks, 0);
}

TEST_F(ListBoxTest, OnlyAPlainLeftClickPicksALineAndTheLineStaysHighlighted) {
    Fill(5);
    box->SetItemIndex(1);
    ClickRow(3, Qt::RightButton);
    ClickRow(3, Qt::MiddleButton);
    EXPECT_EQ(box->ItemIndex(), 1);
    // Each of these would toggle the highlight of the current line.
    ClickRow(1, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(ShownRow(), 1);
    Key(Qt::Key_Space, Qt::ControlModifier, " ");
    EXPECT_EQ(ShownRow(), 1);
    EXPECT_EQ(box->ItemIndex(), 1);
    ClickRow(2, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(box->ItemIndex(), 2);
    EXPECT_EQ(ShownRow(), 2);
    EXPECT_EQ(clicks, 1);
}

TEST_F(ListBoxTest, GettingTheFocusPicksNoLine) {
    Fill(3);
    box->SetItemIndex(-1);
    other->SetFocus();
    QApplication::processEvents();
    ASSERT_FALSE(box->Focused());
    form->RestoreFocus();
    QApplication::processEvents();
    ASSERT_TRUE(box->Focused());
    EXPECT_EQ(box->ItemIndex(), -1);
    EXPECT_EQ(ShownRow(), -1);
    EXPECT_EQ(clicks, 0);
}

TEST_F(ListBoxTest, KeysTheListHandlesMoveTheLineAndRaiseClick) {
    Fill(100);
    box->SetItemIndex(10);
    Key(Qt::Key_End);
    EXPECT_EQ(box->ItemIndex(), 99);
    Key(Qt::Key_Home);
    EXPECT_EQ(box->ItemIndex(), 0);
    Key(Qt::Key_PageDown);
    EXPECT_GT(box->ItemIndex(), 10) << "a page of 430 pixels holds more than ten rows";
    Key(Qt::Key_PageUp);
    EXPECT_EQ(box->ItemIndex(), 0);
    EXPECT_EQ(clicks, 4);
}

TEST_F(ListBoxTest, TypedCharactersFindALine) {
    Lines().Clear();
    for (const char* l : {"alpha", "beta", "gamma"})
        Lines().Add(l);
    box->SetItemIndex(0);
    Key(Qt::Key_G, Qt::NoModifier, "g");
    EXPECT_EQ(box->ItemIndex(), 2);
    EXPECT_EQ(clicks, 1);
}

TEST_F(ListBoxTest, KeyDownComesFirstWithTheVirtualKeyAndShift) {
    Fill(3);
    box->SetItemIndex(0);
    Key(Qt::Key_Insert, Qt::ShiftModifier);
    Key(Qt::Key_Left, Qt::ControlModifier);
    Key(Qt::Key_Delete);
    Key(Qt::Key_A, Qt::NoModifier, "a");
    ASSERT_EQ(keys.size(), 4u);
    EXPECT_EQ(keys[0].first, uint16_t(TKey::Insert));
    EXPECT_TRUE(keys[0].second.Contains(ssShift));
    EXPECT_EQ(keys[1].first, uint16_t(TKey::Left));
    EXPECT_TRUE(keys[1].second.Contains(ssCtrl));
    EXPECT_FALSE(keys[1].second.Contains(ssShift));
    EXPECT_EQ(keys[2].first, uint16_t(TKey::Delete));
    EXPECT_EQ(keys[3].first, 'A');
}

TEST_F(ListBoxTest, AKeySetToZeroIsNotHandledByTheList) {
    Fill(3);
    box->SetItemIndex(0);
    keyHandler = [](uint16_t& key) {
        if (key == uint16_t(TKey::Down))
            key = 0;
    };
    Key(Qt::Key_Down);
    EXPECT_EQ(box->ItemIndex(), 0);
    Key(Qt::Key_End); // left as it was: the list handles it
    EXPECT_EQ(box->ItemIndex(), 2);
    EXPECT_EQ(clicks, 1);
    // A handler that fails leaves the key to nobody.
    keyHandler = [](uint16_t&) { throw Exception("key failed"); };
    Key(Qt::Key_Home);
    EXPECT_EQ(box->ItemIndex(), 2);
    EXPECT_EQ(errors, std::vector<AnsiString>{"key failed"});
}

// The list offers no action of its own beyond moving and searching: the
// copy keys in particular must not replace what the user exported.
TEST_F(ListBoxTest, NoKeyOfTheListTouchesTheClipboardOrTheLines) {
    Fill(3);
    box->SetItemIndex(1);
    QApplication::clipboard()->setText("exported earlier");
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        const char* text;
    } keysPressed[] = {
        {Qt::Key_C, Qt::ControlModifier, "\x03"},
        {Qt::Key_Insert, Qt::ControlModifier, ""},
        {Qt::Key_A, Qt::ControlModifier, "\x01"},
        {Qt::Key_X, Qt::ControlModifier, "\x18"},
        {Qt::Key_Return, Qt::NoModifier, "\r"},
        {Qt::Key_F2, Qt::NoModifier, ""},
        {Qt::Key_Escape, Qt::NoModifier, "\x1b"},
    };
    for (const auto& k : keysPressed) {
        Key(k.key, k.modifiers, QString::fromLatin1(k.text));
        EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "exported earlier") << "key " << k.key;
        EXPECT_EQ(box->ItemIndex(), 1) << "key " << k.key;
        EXPECT_EQ(ShownRow(), 1) << "key " << k.key;
    }
    EXPECT_EQ(Lines().Text(), "line 0\r\nline 1\r\nline 2\r\n");
    EXPECT_EQ(clicks, 0);
}

// A change far from the current line keeps the user's scrolling; a change
// that moves the current line, or a line the program picks, is scrolled to.
TEST_F(ListBoxTest, OnlyAMovedCurrentLineIsScrolledTo) {
    Fill(1000);
    box->SetItemIndex(0);
    QScrollBar* bar = view->verticalScrollBar();
    bar->setValue(bar->maximum());
    const int scrolled = bar->value();
    ASSERT_GT(scrolled, 0);

    Lines().Insert(500, "far below");
    Lines().Delete(600);
    Lines().Put(0, "written");
    EXPECT_EQ(bar->value(), scrolled);

    Lines().Insert(0, "above"); // the current line moves to row 1
    EXPECT_LT(bar->value(), 10);

    bar->setValue(bar->maximum());
    box->SetItemIndex(2);
    EXPECT_LT(bar->value(), 10);
}

TEST_F(ListBoxTest, TheArrowsPickTheFirstLineWhenNoneIsCurrentAndStopAtTheEnds) {
    const struct {
        int key;
        int from, to;
    } cases[] = {
        {Qt::Key_Up, -1, 0},       {Qt::Key_Down, -1, 0},      {Qt::Key_Left, -1, 0},
        {Qt::Key_Right, -1, 0},    {Qt::Key_PageDown, -1, 0},  {Qt::Key_PageUp, -1, 0},
        {Qt::Key_Up, 0, 0},        {Qt::Key_Down, 49, 49},     {Qt::Key_Down, 7, 8},
        {Qt::Key_Up, 7, 6},        {Qt::Key_Left, 7, 7},       {Qt::Key_Right, 7, 7},
        {Qt::Key_PageDown, 40, 49}, {Qt::Key_PageUp, 9, 0},
    };
    Fill(50);
    for (const auto& c : cases) {
        box->SetItemIndex(c.from);
        clicks = 0;
        Key(c.key);
        EXPECT_EQ(box->ItemIndex(), c.to) << "key " << c.key << " from " << c.from;
        EXPECT_EQ(ShownRow(), c.to) << "key " << c.key << " from " << c.from;
        EXPECT_EQ(clicks, c.from == c.to ? 0 : 1) << "key " << c.key << " from " << c.from;
        EXPECT_TRUE(view->viewport()->rect().contains(view->RowRect(c.to)));
    }
}

// Characters typed within the keyboard input interval make one prefix;
// apart, each starts a search of its own after the current line. One
// character typed again goes through the lines starting with it.
TEST_F(ListBoxTest, TypedCharactersJoinIntoOneSearchAndARepeatedOneCycles) {
    Lines().Clear();
    for (const char* l : {"alpha", "apple", "beta", "Banana", "gamma"})
        Lines().Add(l);
    const int interval = QApplication::keyboardInputInterval();
    const struct {
        const char* what;
        bool joined;
        const char* typed;
        std::vector<int> current;
    } cases[] = {
        {"ba, together", true, "ba", {2, 3}},
        {"ba, apart", false, "ba", {2, 0}},
        {"aaa, together", true, "aaa", {1, 0, 1}},
        {"aaa, apart", false, "aaa", {1, 0, 1}},
        {"GA, any case", true, "GA", {4, 4}},
        {"x, nothing", true, "x", {0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        box->SetItemIndex(0);
        // Apart: no interval at all, and a pause longer than none before
        // each character; so the first character of each case starts anew.
        QApplication::setKeyboardInputInterval(0);
        std::vector<int> current;
        for (const char* t = c.typed; *t; ++t) {
            if (t == c.typed || !c.joined)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            if (t != c.typed && c.joined)
                QApplication::setKeyboardInputInterval(INT_MAX);
            Key(Qt::Key_A + (*t | 0x20) - 'a', Qt::NoModifier, QString(QChar(*t)));
            current.push_back(box->ItemIndex());
        }
        EXPECT_EQ(current, c.current);
        EXPECT_EQ(ShownRow(), c.current.back());
    }
    QApplication::setKeyboardInputInterval(interval);
}

TEST_F(ListBoxTest, TheWheelScrollsAndPicksNothing) {
    Fill(1000);
    box->SetItemIndex(0);
    QScrollBar* bar = view->verticalScrollBar();
    const QPoint at = view->RowRect(2).center();
    QWheelEvent wheel(at, view->viewport()->mapToGlobal(at), {}, QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->viewport(), &wheel);
    EXPECT_EQ(bar->value(), QApplication::wheelScrollLines());
    EXPECT_EQ(box->ItemIndex(), 0);
    EXPECT_EQ(clicks, 0);
    // The rows moved up with it.
    EXPECT_EQ(view->RowAt(QPoint(5, 5)), QApplication::wheelScrollLines());
    EXPECT_EQ(view->RowRect(QApplication::wheelScrollLines()).top(), 0);
}

TEST_F(ListBoxTest, DraggingWithTheLeftButtonGoesAlongTheRows) {
    Fill(100);
    box->SetItemIndex(0);
    Mouse(QEvent::MouseButtonPress, view->RowRect(1).center(), Qt::LeftButton, Qt::LeftButton);
    Mouse(QEvent::MouseMove, view->RowRect(4).center(), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(box->ItemIndex(), 4);
    // Below the bottom edge: the next row comes into view.
    const int lastShown = view->TopRow() + view->viewport()->height() / 16 - 1;
    Mouse(QEvent::MouseMove, QPoint(20, view->viewport()->height() + 30), Qt::NoButton,
          Qt::LeftButton);
    EXPECT_EQ(box->ItemIndex(), lastShown + 1);
    EXPECT_TRUE(view->viewport()->rect().contains(view->RowRect(lastShown + 1)));
    Mouse(QEvent::MouseButtonRelease, view->RowRect(5).center(), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(clicks, 3);
    // Moving with no button held picks nothing.
    Mouse(QEvent::MouseMove, view->RowRect(7).center(), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(box->ItemIndex(), lastShown + 1);
    EXPECT_EQ(clicks, 3);
}

// The current row is drawn in the highlight colours, the others on the base.
TEST_F(ListBoxTest, TheCurrentRowIsDrawnHighlighted) {
    Fill(10);
    box->SetItemIndex(3);
    QApplication::processEvents();
    const QPalette& palette = view->palette();
    auto colourAt = [&](int row) {
        const QImage shot = view->viewport()->grab().toImage();
        return QColor(shot.pixel(view->RowRect(row).right() - 2, view->RowRect(row).center().y()));
    };
    const QColor highlights[] = {palette.color(QPalette::Active, QPalette::Highlight),
                                 palette.color(QPalette::Inactive, QPalette::Highlight)};
    ASSERT_NE(highlights[0], palette.color(QPalette::Base));
    EXPECT_TRUE(colourAt(3) == highlights[0] || colourAt(3) == highlights[1]) << colourAt(3).name().toStdString();
    EXPECT_EQ(colourAt(2), palette.color(QPalette::Base));
    box->SetItemIndex(2);
    QApplication::processEvents();
    EXPECT_TRUE(colourAt(2) == highlights[0] || colourAt(2) == highlights[1]);
    EXPECT_EQ(colourAt(3), palette.color(QPalette::Base));
}

// Screen readers see a list whose value is its current line.
TEST_F(ListBoxTest, ScreenReadersSeeAListAndItsCurrentLine) {
    Fill(3);
    box->SetItemIndex(1);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(view);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::List);
    EXPECT_EQ(accessible->text(QAccessible::Value), "line 1");
}

} // namespace
