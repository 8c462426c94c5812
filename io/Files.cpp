// Sequence files and the clipboard. Filled in by the files work; until then
// the commands do nothing.
#include "app/UnitMain.h"

void TFormMain::SpeedButtonLoadClick(TObject*) {}
void TFormMain::SpeedButtonSaveClick(TObject*) {}
void TFormMain::SpeedButtonMergeClick(TObject*) {}
void TFormMain::SpeedButtonClipboardClick(TObject*) {}
