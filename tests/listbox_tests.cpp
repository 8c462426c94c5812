// What screen readers see of Qt's list. Every promise the list keeps on
// every system is in platform/contract/, driven through the tests' driver.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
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
