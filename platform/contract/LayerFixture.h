// One form for the layer's own tests, which every system builds and runs:
// a list where the main window has its frame list, a second list to take
// the focus away, a button and an image. The tests see the layer's headers
// and platform/testing/Driver.h only, and drive the real native controls
// through the system's own events.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "platform/Widgetset.h"
#include "platform/testing/Driver.h"

// The form is made once for all the tests of a suite: under Wine without a
// window manager a shown window takes seconds to go. It is the main form,
// which gets the focus back after a box or dialog.
class LayerTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        Application->CreateForm(form);
        form->SetBorder(TBorderStyle::bsSingle);
        form->SetClientSize(671, 614);
        box = new TListBox(form);
        box->SetParent(form);
        box->SetBounds(8, 176, 465, 430);
        box->SetItemHeight(16);
        form->ActiveControl = box;
        other = new TListBox(form);
        other->SetParent(form);
        other->SetBounds(479, 300, 100, 100);
        button = new TSpeedButton(form);
        button->SetParent(form);
        button->SetBounds(479, 176, 50, 22);
        button->SetCaption("Ins");
        image = new TImage(form);
        image->SetParent(form);
        image->SetBounds(14, 25, 641, 137);
        form->Show();
        drive::ProcessEvents();
    }
    static void TearDownTestSuite() {
        delete form;
        form = nullptr;
        drive::ProcessEvents();
    }

    void SetUp() override {
        Application->OnException = [this](const Exception& e) { errors.push_back(e.Message()); };
        form->OnPaint = nullptr;
        Lines().Clear();
        box->OnClick = [this](TObject* sender) {
            EXPECT_EQ(sender, box);
            ++clicks;
        };
        box->OnKeyDown = [this](TObject*, uint16_t& key, TShiftState shift) {
            keys.push_back({TKey(key), shift});
            if (keyHandler)
                keyHandler(key);
        };
        button->OnClick = [this](TObject*) { ++buttonClicks; };
        form->RestoreFocus();
        drive::ProcessEvents();
    }
    void TearDown() override {
        box->OnClick = nullptr;
        box->OnKeyDown = nullptr;
        button->OnClick = nullptr;
        image->OnMouseDown = nullptr;
        image->OnMouseMove = nullptr;
        form->OnPaint = nullptr;
        Application->OnException = nullptr;
        drive::ProcessEvents();
    }

    static TListBoxStrings& Lines() { return *box->Items(); }
    static void Fill(int n) {
        Batch batch(Lines());
        Lines().Clear();
        for (int i = 0; i < n; ++i)
            Lines().Add("line " + std::to_string(i));
    }

    static void Key(TKey key, TShiftState shift = {}, std::string_view typed = {}) {
        drive::PressKey(*box, key, shift, typed);
    }
    // Longer than the typing interval: the next character typed starts a
    // search of its own, whatever an earlier test typed.
    static void PauseTyping() {
        std::this_thread::sleep_for(std::chrono::milliseconds(NativeTypingInterval() + 20));
    }
    static drive::TListLook Look() { return drive::LookOf(*box); }
    // The rows a page key moves by: the system's own convention.
    static int PageRows() { return static_cast<TNativeList&>(box->Native()).PageRows(); }
    static bool InView(int row) {
        const drive::TListLook look = Look();
        return row >= look.TopRow && row < look.TopRow + look.RowsShown;
    }
    // The middle of a row in the list's client area, as it is scrolled now.
    static int RowY(int row) {
        const drive::TListLook look = Look();
        return (row - look.TopRow) * look.RowHeight + look.RowHeight / 2;
    }
    static void ClickAt(int y, TMouseButton button = TMouseButton::mbLeft, TShiftState keys = {}) {
        TShiftState held = keys;
        held << (button == TMouseButton::mbLeft    ? ssLeft
                 : button == TMouseButton::mbRight ? ssRight
                                                   : ssMiddle);
        drive::MouseDown(*box, button, held, 20, y);
        drive::MouseUp(*box, button, keys, 20, y);
        drive::ProcessEvents();
    }
    // What the list holds and shows: the current line is the one drawn so.
    static void ExpectCurrent(int line) {
        EXPECT_EQ(box->ItemIndex(), line);
        EXPECT_EQ(Look().HighlightedRow, line);
    }

    static inline TForm* form = nullptr;
    static inline TListBox* box = nullptr;
    static inline TListBox* other = nullptr;
    static inline TSpeedButton* button = nullptr;
    static inline TImage* image = nullptr;
    int clicks = 0;
    int buttonClicks = 0;
    std::vector<std::pair<TKey, TShiftState>> keys;
    std::function<void(uint16_t&)> keyHandler;
    std::vector<AnsiString> errors;
};
