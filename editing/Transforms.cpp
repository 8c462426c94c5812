// Transforms of the current frame (rolling its digits) and of the whole
// sequence (rotating and reversing the lines).
#include <algorithm>

#include "app/UnitMain.h"

// The nine digits move one place left; the leftmost comes back at the right.
// The line is always written back in canonical form, even when the bytes
// come out as they were.
void TFormMain::SpeedButtonRollLClick(TObject* Sender) {
    if (ListBoxFrames->ItemIndex() < 0)
        return; // no frame to roll: only an empty list has no current line here
    LoadFrame();
    std::rotate(FrameBytes, FrameBytes + 1, FrameBytes + FrameSize);
    StoreFrame();
    FormPaint(Sender);
}

// The nine digits move one place right; the rightmost comes back at the left.
void TFormMain::SpeedButtonRollRClick(TObject* Sender) {
    if (ListBoxFrames->ItemIndex() < 0)
        return;
    LoadFrame();
    std::rotate(FrameBytes, FrameBytes + FrameSize - 1, FrameBytes + FrameSize);
    StoreFrame();
    FormPaint(Sender);
}

// Every line moves up one place and the first becomes the last. The current
// index stays where it was and now shows the frame that was below it; the
// view hears one reset.
void TFormMain::SpeedButtonListUClick(TObject* Sender) {
    TListBoxStrings* items = ListBoxFrames->Items();
    const int n = items->Count();
    if (n == 0)
        return;
    items->Rotate(1);
    FormPaint(Sender);
}

// Every line moves down one place and the last becomes the first.
void TFormMain::SpeedButtonListDClick(TObject* Sender) {
    TListBoxStrings* items = ListBoxFrames->Items();
    const int n = items->Count();
    if (n == 0)
        return;
    items->Rotate(n - 1);
    FormPaint(Sender);
}

// The lines end in reverse order. The current index ends where a reversal
// made one step at a time (the last line moved to place 0, then to place 1,
// and so on, by inserting a copy and deleting the old line) leaves it, so
// the highlight goes where users see it go in that step-by-step form: a
// current first frame stays current at its new place at the end; any other
// current frame leaves none current, and the closing redraw picks line 0.
// The lines' order changes in one batch, so a view hears one reset.
void TFormMain::SpeedButtonReverseClick(TObject* Sender) {
    TListBoxStrings* items = ListBoxFrames->Items();
    const int n = items->Count();
    if (n >= 2) {
        const int c = items->ItemIndex();
        Batch batch(*items);
        items->Reverse();
        items->SetItemIndex(c == 0 ? n - 1 : -1);
    }
    FormPaint(Sender);
}
