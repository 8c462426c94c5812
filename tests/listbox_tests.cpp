// What only Qt's list shows: its scroll bar, its wheel and its palette.
// Every promise the list keeps on every system, what screen readers read of
// it included, is in platform/contract/, driven through the tests' driver;
// these look inside Qt's own view, so they stay with Qt.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollBar>
#include <QWheelEvent>
#include <vector>

#include "platform/Forms.h"
#include "platform/qt/ListView.h"

namespace {

// The list placed and sized as the main window places its frame list.
class ListBoxTest : public testing::Test {
protected:
    void SetUp() override {
        form = new TForm(Application);
        form->SetClientSize(671, 614);
        box = new TListBox(form);
        box->SetParent(form);
        box->SetBounds(8, 176, 465, 430);
        form->ActiveControl = box;
        view = ListViewOf(box);
        box->OnClick = [this](TObject*) { ++clicks; };
        form->Show();
        QApplication::processEvents();
    }
    void TearDown() override {
        form->Close();
        delete form;
    }

    TListBoxStrings& Lines() { return *box->Items(); }

    void Fill(int n) {
        Batch batch(Lines());
        Lines().Clear();
        for (int i = 0; i < n; ++i)
            Lines().Add("line " + std::to_string(i));
    }

    TForm* form = nullptr;
    TListBox* box = nullptr;
    TListView* view = nullptr;
    int clicks = 0;
};

// A change far from the current line keeps the user's scrolling; a change
// that moves the current line, or a line the program picks, is scrolled to.
// The user scrolls here with Qt's scroll bar, which the driver has no input
// for.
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

} // namespace
