// Commands on the frame list and the current frame, and their keys.
// Filled in by the sequence-editing work; until then they do nothing.
#include "app/UnitMain.h"

void TFormMain::SpeedButtonInsClick(TObject*) {}
void TFormMain::SpeedButtonDelClick(TObject*) {}
void TFormMain::SpeedButtonUpClick(TObject*) {}
void TFormMain::SpeedButtonDownClick(TObject*) {}
void TFormMain::SpeedButtonPrevClick(TObject*) {}
void TFormMain::SpeedButtonNextClick(TObject*) {}
void TFormMain::ListBoxFramesClick(TObject* Sender) {
    FormPaint(Sender);
}
void TFormMain::ListBoxFramesKeyDown(TObject*, uint16_t&, TShiftState) {}
void TFormMain::SpeedButtonRollLClick(TObject*) {}
void TFormMain::SpeedButtonRollRClick(TObject*) {}
void TFormMain::SpeedButtonDupClick(TObject*) {}
void TFormMain::SpeedButtonClearClick(TObject*) {}
void TFormMain::SpeedButtonListUClick(TObject*) {}
void TFormMain::SpeedButtonListDClick(TObject*) {}
void TFormMain::SpeedButtonReverseClick(TObject*) {}
