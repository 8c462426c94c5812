// The frame buffer routines of the main window: the current line <-> FrameBytes.
#include "app/UnitMain.h"
#include "model/FrameLine.h"

void TFormMain::ClearFrameBytes() {
    for (auto& b : FrameBytes)
        b = 0;
}

// Writes even when the text is unchanged; the current index stays where it was.
void TFormMain::StoreFrame() {
    TListBoxStrings* items = ListBoxFrames->Items();
    items->Put(items->ItemIndex(), FormatFrameLine(FrameBytes));
}

// With no current line the read fails and FrameBytes keeps its bytes. Only
// the columns of the nine bytes are read, so a long line is never copied whole.
void TFormMain::LoadFrame() {
    TListBoxStrings* items = ListBoxFrames->Items();
    const AnsiString line(items->Line(items->ItemIndex()).substr(0, 4 * FrameSize + 2));
    ParseFrameLine(line, FrameBytes);
}

void TFormMain::ResetSequence() {
    TListBoxStrings* items = ListBoxFrames->Items();
    items->Clear();
    items->Add(BlankFrameLine);
    ListBoxFrames->SetItemIndex(0);
    ClearFrameBytes();
    StoreFrame();
}
