// A fresh main window for each widget test, made as the program makes it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <vector>

#include "app/UnitMain.h"
#include "platform/testing/Driver.h"

// The frame buffer's bytes as they are now.
inline std::array<uint8_t, FrameSize> Bytes() {
    std::array<uint8_t, FrameSize> b;
    std::copy(std::begin(FrameBytes), std::end(FrameBytes), b.begin());
    return b;
}

class FormTest : public testing::Test {
protected:
    void SetUp() override {
        Application->OnException = [this](const Exception& e) { errors.push_back(e.Message()); };
        form = new TFormMain(Application);
        FormMain = form;
        form->DoCreate();
    }
    void TearDown() override {
        delete form;
        FormMain = nullptr;
        Application->OnException = nullptr;
    }

    TListBoxStrings& Lines() { return *form->ListBoxFrames->Items(); }

    // Replaces the sequence and redraws, as loading a file does.
    void SetLines(const std::vector<AnsiString>& lines, int current = 0) {
        Lines().Clear();
        for (const auto& l : lines)
            Lines().Add(l);
        Lines().SetItemIndex(current);
        form->FormPaint(form);
    }

    std::array<uint8_t, 3> DisplayPixel(int x, int y) const {
        const uint8_t* p = form->ImageDisplay->Bitmap()->ScanLine(y) + 3 * x;
        return {p[0], p[1], p[2]};
    }
    std::vector<uint8_t> DisplayBytes() const {
        const TBitmap* b = form->ImageDisplay->Bitmap();
        std::vector<uint8_t> all;
        for (int y = 0; y < b->Height(); ++y)
            all.insert(all.end(), b->ScanLine(y), b->ScanLine(y) + 3 * b->Width());
        return all;
    }

    // A pixel no frame draws, inside digit 0: any redraw replaces it.
    void MarkDisplay() {
        uint8_t* p = form->ImageDisplay->Bitmap()->ScanLine(35) + 3 * 25;
        p[0] = 1, p[1] = 2, p[2] = 3;
    }
    bool MarkStillThere() const { return DisplayPixel(25, 35) == std::array<uint8_t, 3>{1, 2, 3}; }

    // Mouse events on the display; `held` is what is held after the event,
    // for a press the button itself unless given.
    void Press(int x, int y, TMouseButton button, TShiftState held = {}) {
        drive::MouseDown(*form->ImageDisplay, button, held == TShiftState() ? Held(button) : held,
                         x, y);
    }
    void Move(int x, int y, TShiftState held) { drive::MouseMove(*form->ImageDisplay, held, x, y); }
    void Release(int x, int y, TMouseButton button) {
        drive::MouseUp(*form->ImageDisplay, button, {}, x, y);
    }
    static TShiftState Held(TMouseButton button) {
        return {button == TMouseButton::mbRight    ? ssRight
                : button == TMouseButton::mbMiddle ? ssMiddle
                                                   : ssLeft};
    }

    TFormMain* form = nullptr;
    std::vector<AnsiString> errors;
};

// The window as the program has it: the application's main form, shown, so
// modal boxes and dialogs belong to it and hand the focus back to it.
class MainFormTest : public FormTest {
protected:
    void SetUp() override {
        Application->OnException = [this](const Exception& e) { errors.push_back(e.Message()); };
        Application->CreateForm(form);
        FormMain = form;
        ASSERT_EQ(Application->MainForm(), form);
        form->Show();
        drive::ProcessEvents();
    }
    void TearDown() override {
        form->Close();
        FormTest::TearDown();
    }
};
