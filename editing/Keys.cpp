// The keys of the frame list: the arrows step and roll, Insert and Delete
// add and remove frames. Only Shift is looked at, and only with Insert.
#include "app/UnitMain.h"

void TFormMain::ListBoxFramesKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift) {
    switch (TKey(Key)) {
    case TKey::Left:
        SpeedButtonRollLClick(Sender);
        break;
    case TKey::Up:
        SpeedButtonPrevClick(Sender);
        break;
    case TKey::Right:
        SpeedButtonRollRClick(Sender);
        break;
    case TKey::Down:
        SpeedButtonNextClick(Sender);
        break;
    case TKey::Insert:
        if (Shift.Contains(ssShift))
            SpeedButtonDupClick(Sender);
        else
            SpeedButtonInsClick(Sender);
        return;
    case TKey::Delete:
        SpeedButtonDelClick(Sender);
        return;
    default:
        // Redrawn before the list handles the key; a move of its own then
        // redraws again through OnClick.
        FormPaint(Sender);
        return;
    }
    // The list never sees the arrows: they move no line of their own.
    Key = 0;
    FormPaint(Sender);
}
