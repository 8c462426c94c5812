// The toolkit's input events in the layer's terms: held keys and buttons,
// virtual-key codes. For the layer's own controls; no toolkit header needed.
#pragma once

#include <cstdint>

#include "platform/Controls.h"

class QKeyEvent;
class QMouseEvent;

// The modifier keys held at a key press.
TShiftState ShiftOf(const QKeyEvent& e);
// The modifier keys and mouse buttons held at a mouse event.
TShiftState ShiftOf(const QMouseEvent& e);
// The button that a mouse press or release is about; any other than right and
// middle counts as left.
TMouseButton ButtonOf(const QMouseEvent& e);
// The virtual-key code of a key; keys without one of their own get TKey::Unknown.
TKey VirtualKeyOf(const QKeyEvent& e);
