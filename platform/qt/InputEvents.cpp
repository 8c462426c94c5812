/*
 * Translates Qt's key and mouse events into the program's shift states, buttons and keys. Both
 * ShiftOf overloads share one mapping, but a key event passes no buttons, so its state holds
 * modifiers alone. Keys go by Qt's key code, and one without a counterpart becomes TKey::Unknown.
 */
#include "platform/qt/InputEvents.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace {

TShiftState ShiftFrom(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons) {
    TShiftState shift;
    if (modifiers & Qt::ShiftModifier)
        shift << ssShift;
    if (modifiers & Qt::ControlModifier)
        shift << ssCtrl;
    if (modifiers & Qt::AltModifier)
        shift << ssAlt;
    if (buttons & Qt::LeftButton)
        shift << ssLeft;
    if (buttons & Qt::RightButton)
        shift << ssRight;
    if (buttons & Qt::MiddleButton)
        shift << ssMiddle;
    return shift;
}

TKey VirtualKeyOfCode(int key) {
    // Qt's codes for letters and digits are their ASCII values, with letters in upper case, and
    // pass through unchanged.
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return TKey(key);
    // Function keys are consecutive, so F5 becomes TKey::F1 + 4.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return TKey(uint16_t(TKey::F1) + key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace:
        return TKey::Back;
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as Backtab; the shift is still found in the event's modifiers.
    case Qt::Key_Backtab:
        return TKey::Tab;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return TKey::Return;
    case Qt::Key_Shift:
        return TKey::Shift;
    case Qt::Key_Control:
        return TKey::Control;
    case Qt::Key_Alt:
        return TKey::Menu;
    case Qt::Key_Escape:
        return TKey::Escape;
    case Qt::Key_Space:
        return TKey::Space;
    case Qt::Key_PageUp:
        return TKey::PageUp;
    case Qt::Key_PageDown:
        return TKey::PageDown;
    case Qt::Key_End:
        return TKey::End;
    case Qt::Key_Home:
        return TKey::Home;
    case Qt::Key_Left:
        return TKey::Left;
    case Qt::Key_Up:
        return TKey::Up;
    case Qt::Key_Right:
        return TKey::Right;
    case Qt::Key_Down:
        return TKey::Down;
    case Qt::Key_Insert:
        return TKey::Insert;
    case Qt::Key_Delete:
        return TKey::Delete;
    default:
        return TKey::Unknown;
    }
}

} // namespace

TShiftState ShiftOf(const QKeyEvent& e) {
    return ShiftFrom(e.modifiers(), Qt::NoButton);
}

TShiftState ShiftOf(const QMouseEvent& e) {
    // buttons() tells what is held after the event, so a release no longer includes the released
    // button; ButtonOf names that one.
    return ShiftFrom(e.modifiers(), e.buttons());
}

TMouseButton ButtonOf(const QMouseEvent& e) {
    // Anything but right and middle counts as left, including a move event, which has no button of
    // its own.
    return e.button() == Qt::RightButton    ? TMouseButton::mbRight
           : e.button() == Qt::MiddleButton ? TMouseButton::mbMiddle
                                            : TMouseButton::mbLeft;
}

TKey VirtualKeyOf(const QKeyEvent& e) {
    return VirtualKeyOfCode(e.key());
}
