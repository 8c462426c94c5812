// The layer's list control on a bare form, placed and sized as the main
// window places its frame list.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QScrollBar>
#include <functional>
#include <stdexcept>
#include <vector>

#include "platform/Forms.h"
#include "platform/qt/QtNative.h"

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
        view = static_cast<QAbstractItemView*>(WidgetOf(box));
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
        ClickAt(view->visualRect(view->model()->index(row, 0)).center(), button, modifiers);
    }
    void ClickAt(QPoint at, Qt::MouseButton button = Qt::LeftButton,
                 Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        for (auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, at, view->viewport()->mapToGlobal(at), button,
                              type == QEvent::MouseButtonPress ? button : Qt::NoButton, modifiers);
            QApplication::sendEvent(view->viewport(), &event);
        }
    }
    int ShownRow() const {
        const QModelIndex current = view->selectionModel()->currentIndex();
        return view->selectionModel()->isSelected(current) ? current.row() : -1;
    }

    TForm* form = nullptr;
    TListBox* box = nullptr;
    TListBox* other = nullptr;
    QAbstractItemView* view = nullptr;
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
    EXPECT_TRUE(view->viewport()->rect().contains(view->visualRect(view->model()->index(900, 0))))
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
    const QModelIndex first = view->model()->index(0, 0);
    EXPECT_EQ(view->visualRect(first).height(), 16);
    EXPECT_EQ(first.data().toString(), QString::fromLatin1("db \xE9\xFF\x01"));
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
    EXPECT_EQ(keys[0].first, VK_INSERT);
    EXPECT_TRUE(keys[0].second.Contains(ssShift));
    EXPECT_EQ(keys[1].first, VK_LEFT);
    EXPECT_TRUE(keys[1].second.Contains(ssCtrl));
    EXPECT_FALSE(keys[1].second.Contains(ssShift));
    EXPECT_EQ(keys[2].first, VK_DELETE);
    EXPECT_EQ(keys[3].first, 'A');
}

TEST_F(ListBoxTest, AKeySetToZeroIsNotHandledByTheList) {
    Fill(3);
    box->SetItemIndex(0);
    keyHandler = [](uint16_t& key) {
        if (key == VK_DOWN)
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
    QScrollBar* bar = static_cast<QAbstractScrollArea*>(view)->verticalScrollBar();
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

} // namespace
