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

// Every line moves up one place and the first becomes the last. The lines
// are rewritten in place, so the current index stays where it was and now
// shows the frame that was below it.
void TFormMain::SpeedButtonListUClick(TObject* Sender) {
    TListBoxStrings* items = ListBoxFrames->Items();
    const int n = items->Count();
    if (n == 0)
        return;
    {
        Batch batch(*items);
        for (int i = 0; i < n - 1; ++i)
            items->Exchange(i, i + 1);
    }
    FormPaint(Sender);
}

// Every line moves down one place and the last becomes the first.
void TFormMain::SpeedButtonListDClick(TObject* Sender) {
    TListBoxStrings* items = ListBoxFrames->Items();
    const int n = items->Count();
    if (n == 0)
        return;
    {
        Batch batch(*items);
        for (int k = n - 1; k > 0; --k)
            items->Exchange(k, k - 1);
    }
    FormPaint(Sender);
}

// Reversing is defined as moving the last line to place i, for i = 0 up to
// n - 2, by inserting a copy of it there and deleting the old one. The lines
// end reversed, and the current index ends where that leaves it under the
// list's rule (a line inserted at or above the current one pushes it down,
// deleting the current line leaves none current): a current line 0 is never
// the last line while the loop runs and ends last; any other current line is
// deleted as it becomes the last, leaving none current. Done here as
// exchanges in one batch, so the cost is linear.
void TFormMain::SpeedButtonReverseClick(TObject* Sender) {
    TListBoxStrings* items = ListBoxFrames->Items();
    const int n = items->Count();
    if (n >= 2) {
        const int c = items->ItemIndex();
        Batch batch(*items);
        for (int i = 0, j = n - 1; i < j; ++i, --j)
            items->Exchange(i, j);
        items->SetItemIndex(c == 0 ? n - 1 : -1);
    }
    FormPaint(Sender);
}
