// One form for the Win32 layer's tests that read its controls through their
// own messages: a list where the main window has its frame list, and a
// button beside it. Runs under Wine on an X server.
#pragma once

#include <gtest/gtest.h>

#include "platform/win32/Win32Native.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

inline void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// Sets which modifier keys the thread sees held, for the messages sent next.
class HeldKeys {
public:
    HeldKeys(bool shift, bool ctrl) {
        GetKeyboardState(saved_);
        BYTE state[256];
        std::copy(std::begin(saved_), std::end(saved_), state);
        state[VK_SHIFT] = shift ? 0x80 : 0;
        state[VK_CONTROL] = ctrl ? 0x80 : 0;
        state[VK_MENU] = 0;
        SetKeyboardState(state);
    }
    ~HeldKeys() { SetKeyboardState(saved_); }

private:
    BYTE saved_[256];
};

// A form placed and sized as the main window, with the list where the main
// window has its frame list, and a button beside it. One form serves every
// test: under Wine with no window manager, a shown window takes two seconds
// to go.
class FormTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        form = new TForm(Application);
        form->SetBorder(TBorderStyle::bsSingle);
        form->SetClientSize(671, 614);
        form->Position = TPosition::poDesktopCenter;
        box = new TListBox(form);
        box->SetParent(form);
        box->SetBounds(8, 176, 465, 430);
        box->SetItemHeight(16);
        form->ActiveControl = box;
        button = new TSpeedButton(form);
        button->SetParent(form);
        button->SetBounds(479, 176, 50, 22);
        button->SetCaption("Ins");
        form->Show();
        Pump();
    }
    static void TearDownTestSuite() {
        delete form;
        form = nullptr;
        Pump();
    }

    void SetUp() override {
        Application->OnException = [this](const Exception& e) { errors.push_back(e.Message()); };
        form->OnPaint = nullptr;
        Lines().Clear();
        box->OnClick = [this](TObject* sender) {
            EXPECT_EQ(sender, box);
            ++clicks;
        };
        form->RestoreFocus();
        Pump();
        list = WindowOf(box);
        ASSERT_NE(list, nullptr);
    }
    void TearDown() override {
        box->OnClick = nullptr;
        Application->OnException = nullptr;
        Pump();
    }

    TListBoxStrings& Lines() const { return *box->Items(); }
    void Fill(int n) {
        Batch batch(Lines());
        Lines().Clear();
        for (int i = 0; i < n; ++i)
            Lines().Add("line " + std::to_string(i));
    }
    LRESULT Ask(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) const {
        return SendMessageW(list, msg, wParam, lParam);
    }
    // What the list box shows: its count and highlighted row.
    void ExpectShown(int line) const {
        EXPECT_EQ(Ask(LB_GETCOUNT), Lines().Count());
        EXPECT_EQ(Ask(LB_GETCURSEL), Lines().ItemIndex());
        EXPECT_EQ(Lines().ItemIndex(), line);
    }
    void Key(WORD key, wchar_t typed = 0, bool shift = false, bool ctrl = false) {
        HeldKeys held(shift, ctrl);
        Ask(WM_KEYDOWN, key, 1);
        if (typed)
            Ask(WM_CHAR, typed, 1);
        Ask(WM_KEYUP, key, 0xC0000001);
    }

    static inline TForm* form = nullptr;
    static inline TListBox* box = nullptr;
    static inline TSpeedButton* button = nullptr;
    HWND list = nullptr;
    int clicks = 0;
    std::vector<AnsiString> errors;
};
