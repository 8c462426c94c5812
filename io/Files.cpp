// Sequence files and the clipboard: Load, Save, Merge and Clipboard. The
// file commands show the wait cursor while they read or write, as a large
// file keeps the window from answering for seconds.
#include <memory>

#include "app/UnitMain.h"
#include "platform/Clipboard.h"

// A file with no lines starts a new sequence, as "Clear" does, so the list is
// never left empty; the file's name is still proposed for the next Save.
void TFormMain::SpeedButtonLoadClick(TObject* Sender) {
    if (!OpenDialogSeq->Execute())
        return;
    const TWaitCursor waiting;
    TListBoxStrings* items = ListBoxFrames->Items();
    items->LoadFromFile(OpenDialogSeq->FileName);
    if (items->Count() == 0)
        ResetSequence();
    SaveDialogSeq->FileName = OpenDialogSeq->FileName;
    FormPaint(Sender);
}

// The open dialog learns the name before the writing, so it keeps it also
// when the writing fails.
void TFormMain::SpeedButtonSaveClick(TObject*) {
    if (!SaveDialogSeq->Execute())
        return;
    OpenDialogSeq->FileName = SaveDialogSeq->FileName;
    const TWaitCursor waiting;
    ListBoxFrames->Items()->SaveToFile(SaveDialogSeq->FileName);
}

// The file is read whole into a list of its own first, so a file that cannot
// be read leaves the sequence untouched.
void TFormMain::SpeedButtonMergeClick(TObject* Sender) {
    const auto lines = std::make_unique<TStringList>(); // released on every way out
    if (!OpenDialogSeq->Execute())
        return;
    const TWaitCursor waiting;
    lines->LoadFromFile(OpenDialogSeq->FileName);
    ListBoxFrames->Items()->AddStrings(*lines);
    SaveDialogSeq->FileName = OpenDialogSeq->FileName;
    FormPaint(Sender);
}

// The text form of the sequence, then the terminator line "db #ff" with a
// single LF.
void TFormMain::SpeedButtonClipboardClick(TObject*) {
    AnsiString text = ListBoxFrames->Items()->Text();
    text += "db #ff\n";
    Clipboard()->SetTextBuf(text.c_str());
}
