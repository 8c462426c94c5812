// Commands on the frame list: adding, removing and moving frames, stepping
// through them, starting anew, and the redraw after the user picks a line.
#include "app/UnitMain.h"

// A new blank frame right after the current one (at 0 with none current).
void TFormMain::SpeedButtonInsClick(TObject* Sender) {
    TListBoxStrings* items = ListBoxFrames->Items();
    const int at = items->ItemIndex() + 1;
    items->Insert(at, BlankFrameLine);
    items->SetItemIndex(at);
    FormPaint(Sender);
}

// The copy is the current line's text as it stands, whatever its form.
void TFormMain::SpeedButtonDupClick(TObject* Sender) {
    TListBoxStrings* items = ListBoxFrames->Items();
    const int c = items->ItemIndex();
    if (c < 0)
        return; // nothing to copy: only an empty list has no current line here
    const AnsiString line = items->Get(c);
    items->Insert(c + 1, line);
    items->SetItemIndex(c + 1);
    FormPaint(Sender);
}

// The last remaining frame is never deleted. The line after the deleted one
// becomes current, or the new last line when the last was deleted.
void TFormMain::SpeedButtonDelClick(TObject* Sender) {
    TListBoxStrings* items = ListBoxFrames->Items();
    if (items->Count() < 2)
        return;
    int a = items->ItemIndex();
    items->Delete(a);
    if (a > items->Count() - 1)
        a = items->Count() - 1;
    if (items->ItemIndex() < 0)
        items->SetItemIndex(a);
    FormPaint(Sender);
}

// Up and Down move no line in a sequence of fewer than three frames.
void TFormMain::SpeedButtonUpClick(TObject* Sender) {
    TListBoxStrings* items = ListBoxFrames->Items();
    const int c = items->ItemIndex();
    if (items->Count() < 3 || c < 1)
        return;
    items->Exchange(c - 1, c);
    items->SetItemIndex(c - 1);
    FormPaint(Sender);
}

void TFormMain::SpeedButtonDownClick(TObject* Sender) {
    TListBoxStrings* items = ListBoxFrames->Items();
    const int c = items->ItemIndex();
    if (items->Count() < 3 || c < 0 || c >= items->Count() - 1)
        return;
    items->Exchange(c, c + 1);
    items->SetItemIndex(c + 1);
    FormPaint(Sender);
}

// Steps back, from the first line round to the last.
void TFormMain::SpeedButtonPrevClick(TObject* Sender) {
    TListBoxStrings* items = ListBoxFrames->Items();
    items->SetItemIndex(items->ItemIndex() - 1); // from line 0 this leaves none current
    if (items->ItemIndex() < 0)
        items->SetItemIndex(items->Count() - 1);
    FormPaint(Sender);
}

// Steps on, from the last line round to the first.
void TFormMain::SpeedButtonNextClick(TObject* Sender) {
    TListBoxStrings* items = ListBoxFrames->Items();
    const int c = items->ItemIndex();
    items->SetItemIndex(c == items->Count() - 1 ? 0 : c + 1);
    FormPaint(Sender);
}

void TFormMain::SpeedButtonClearClick(TObject* Sender) {
    if (Application->ShowMessageBox("Are you sure?", "Confirm", TBoxButtons::YesNo) !=
        TBoxAnswer::Yes)
        return;
    ResetSequence();
    FormPaint(Sender);
}

// The display follows the line the user made current.
void TFormMain::ListBoxFramesClick(TObject* Sender) {
    FormPaint(Sender);
}
