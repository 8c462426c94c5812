// The tests' driver in Qt: input as the widgets' own events, and what the
// widgets show. Boxes and dialogs are in DriverModal.cpp.
#include "platform/testing/Driver.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QWheelEvent>

#include "platform/qt/QtNative.h"

namespace drive {

namespace {

// Where a control's input and paints arrive: a scroll area's viewport, else
// the widget itself.
QWidget* ClientOf(const TControl& control) {
    QWidget* w = WidgetOf(control);
    // A scroll area draws its content and takes mouse and wheel input on its viewport, so an event
    // or a filter aimed at the area itself would miss them.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(w))
        return area->viewport();
    return w;
}

// Reads only the keyboard part of the set, so SendMouse can pass one `held` set here and to
// ButtonsOf, which reads the mouse part.
Qt::KeyboardModifiers ModifiersOf(TShiftState shift) {
    Qt::KeyboardModifiers modifiers;
    if (shift.Contains(ssShift))
        modifiers |= Qt::ShiftModifier;
    if (shift.Contains(ssCtrl))
        modifiers |= Qt::ControlModifier;
    if (shift.Contains(ssAlt))
        modifiers |= Qt::AltModifier;
    return modifiers;
}

Qt::MouseButtons ButtonsOf(TShiftState held) {
    Qt::MouseButtons buttons;
    if (held.Contains(ssLeft))
        buttons |= Qt::LeftButton;
    if (held.Contains(ssRight))
        buttons |= Qt::RightButton;
    if (held.Contains(ssMiddle))
        buttons |= Qt::MiddleButton;
    return buttons;
}

Qt::MouseButton ButtonOf(TMouseButton button) {
    return button == TMouseButton::mbRight    ? Qt::RightButton
           : button == TMouseButton::mbMiddle ? Qt::MiddleButton
                                              : Qt::LeftButton;
}

// The Qt key that the platform reports for a press of the virtual key.
int QtKeyOf(TKey key, TShiftState shift, bool keypad) {
    const int code = int(key);
    // A letter matches by its upper-case code; TypeQuickly folds 'a' to 'A' before it asks.
    if ((code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9'))
        return code; // Qt's letter and digit keys have the characters' codes
    // Both sides number the function keys in a row, so the offset carries over: TKey::F1 + 4 gives
    // Qt::Key_F5.
    if (code >= int(TKey::F1) && code < int(TKey::F1) + 24)
        return Qt::Key_F1 + code - int(TKey::F1);
    switch (key) {
    case TKey::Back:
        return Qt::Key_Backspace;
    case TKey::Tab:
        // Qt reports Shift+Tab as a key of its own, not as Key_Tab with a modifier.
        return shift.Contains(ssShift) ? Qt::Key_Backtab : Qt::Key_Tab;
    case TKey::Return:
        return keypad ? Qt::Key_Enter : Qt::Key_Return;
    case TKey::Shift:
        return Qt::Key_Shift;
    case TKey::Control:
        return Qt::Key_Control;
    case TKey::Menu:
        return Qt::Key_Alt;
    case TKey::Escape:
        return Qt::Key_Escape;
    case TKey::Space:
        return Qt::Key_Space;
    case TKey::PageUp:
        return Qt::Key_PageUp;
    case TKey::PageDown:
        return Qt::Key_PageDown;
    case TKey::End:
        return Qt::Key_End;
    case TKey::Home:
        return Qt::Key_Home;
    case TKey::Left:
        return Qt::Key_Left;
    case TKey::Up:
        return Qt::Key_Up;
    case TKey::Right:
        return Qt::Key_Right;
    case TKey::Down:
        return Qt::Key_Down;
    case TKey::Insert:
        return Qt::Key_Insert;
    case TKey::Delete:
        return Qt::Key_Delete;
    default:
        // A key without a case still reaches the widget, which then has the event's text to go by.
        return Qt::Key_unknown;
    }
}

// The event is delivered before this returns, so it can live on the stack. `button` is the one
// that changed, `held` the state around it. The two are not combined: a pressed button is among
// the event's buttons() only if the caller names it in `held` too.
void SendMouse(TControl& control, QEvent::Type type, Qt::MouseButton button, TShiftState held,
               int x, int y) {
    QWidget* w = ClientOf(control);
    const QPointF local(x, y);
    QMouseEvent event(type, local, w->mapToGlobal(local), button, ButtonsOf(held),
                      ModifiersOf(held));
    QApplication::sendEvent(w, &event);
}

// Counts the paint events that reach the watched widget for as long as the counter lives. The
// widget may be destroyed first: the QPointer is then null and the destructor leaves it alone.
class PaintFilter : public QObject, public TPaintCounter {
public:
    explicit PaintFilter(QWidget* w) : watched_(w) { w->installEventFilter(this); }
    ~PaintFilter() override {
        if (watched_)
            watched_->removeEventFilter(this);
    }
    int Count() const override { return count_; }

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint)
            ++count_;
        // False passes the event on, so the widget still paints while it is counted.
        return false;
    }

private:
    QPointer<QWidget> watched_;
    int count_ = 0;
};

// The two text types are the ones the program's own clipboard data offers: the first yields its
// bytes as given, the second the same characters in UTF-8.
const char* MimeTypeOf(TClipboardFormat format) {
    switch (format) {
    case TClipboardFormat::Text:
        return "text/plain";
    case TClipboardFormat::UnicodeText:
        return "text/plain;charset=utf-8";
    case TClipboardFormat::Html:
        return "text/html";
    }
    return "";
}

} // namespace

// The moment of an input event, in milliseconds, as the window system stamps
// its events.
ulong InputTime() {
    // The clock starts at the first call and is shared by all later ones, so stamps count from
    // about 0 and do not run backwards. Only the distance between two stamps has a meaning.
    static const QElapsedTimer started = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return ulong(started.elapsed());
}

void UseNoScreen() {
    // Qt reads the variable when the application object is made, so this has to run before that. A
    // platform already chosen in the environment stays.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
}

void ProcessEvents() {
    QApplication::processEvents();
}

bool WaitCursorShown() {
    const QCursor* cursor = QApplication::overrideCursor();
    return cursor && cursor->shape() == Qt::WaitCursor;
}

// Sends the press straight to the control's widget, whether or not it has the focus, and sends no
// release. `typed` is read as Latin-1, one character per byte.
void PressKey(TControl& control, TKey key, TShiftState shift, std::string_view typed,
              TKeyFlags flags) {
    Qt::KeyboardModifiers modifiers = ModifiersOf(shift);
    if (flags.Keypad)
        modifiers |= Qt::KeypadModifier;
    QKeyEvent event(QEvent::KeyPress, QtKeyOf(key, shift, flags.Keypad), modifiers,
                    QString::fromLatin1(typed.data(), qsizetype(typed.size())), flags.Repeat);
    event.setTimestamp(InputTime());
    QApplication::sendEvent(WidgetOf(control), &event);
}

// Queues every press before the first is delivered, so the widget handles each one while the rest
// are still waiting; repeated calls of PressKey would not give that.
void TypeQuickly(TControl& control, std::string_view typed) {
    QWidget* w = WidgetOf(control);
    for (const char byte : typed) {
        // Without this a byte such as 0xE9 could be a negative char and widen to U+FFE9 instead of
        // U+00E9.
        const auto u = static_cast<unsigned char>(byte);
        const bool named = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9');
        // 'b' is 98, and 98 - 97 + 65 = 66, the code of 'B'; the event's text stays "b". Anything
        // but a letter or digit goes as an unknown key with its text.
        const TKey key = named ? TKey(u >= 'a' && u <= 'z' ? u - 'a' + 'A' : u) : TKey::Unknown;
        auto* event = new QKeyEvent(QEvent::KeyPress, QtKeyOf(key, {}, false), Qt::NoModifier,
                                    QString(QChar(char16_t(u))));
        event->setTimestamp(InputTime());
        QCoreApplication::postEvent(w, event); // the queue takes the event
    }
    // Delivers just the key presses waiting for this widget; other posted events stay queued.
    QCoreApplication::sendPostedEvents(w, QEvent::KeyPress);
}

void TurnWheel(TControl& control, int notches, int x, int y) {
    QWidget* w = ClientOf(control);
    const QPointF at(x, y);
    // Qt counts a wheel's turn in eighths of a degree, 120 to a usual notch, so -2 notches give
    // -240, a turn towards the user.
    QWheelEvent wheel(at, w->mapToGlobal(at), {}, QPoint(0, 120 * notches), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &wheel);
}

void MouseDown(TControl& control, TMouseButton button, TShiftState held, int x, int y) {
    SendMouse(control, QEvent::MouseButtonPress, ButtonOf(button), held, x, y);
}

void MouseMove(TControl& control, TShiftState held, int x, int y) {
    SendMouse(control, QEvent::MouseMove, Qt::NoButton, held, x, y);
}

void MouseUp(TControl& control, TMouseButton button, TShiftState held, int x, int y) {
    SendMouse(control, QEvent::MouseButtonRelease, ButtonOf(button), held, x, y);
}

void PaintNow(TControl& control) {
    QWidget* w = WidgetOf(control);
    // repaint() does nothing on a hidden widget, so one that is not visible is handed a paint
    // event for its whole area instead.
    if (w->isVisible()) {
        w->repaint();
        return;
    }
    QPaintEvent paint(w->rect());
    QApplication::sendEvent(w, &paint);
}

std::unique_ptr<TPaintCounter> CountPaints(TControl& control) {
    return std::make_unique<PaintFilter>(ClientOf(control));
}

void PutOnClipboard(TClipboardFormat format, std::string_view bytes) {
    auto* data = new QMimeData;
    // The bytes are copied with their length and not converted, so zeros survive and UnicodeText
    // has to come in as UTF-8.
    data->setData(MimeTypeOf(format), QByteArray(bytes.data(), qsizetype(bytes.size())));
    QGuiApplication::clipboard()->setMimeData(data); // the clipboard takes the data
}

std::optional<std::string> ReadClipboard(TClipboardFormat format) {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    // Nothing means the format is not offered; an offered but empty one gives an empty string.
    // ClipboardSize answers 0 to both.
    if (!data || !data->hasFormat(MimeTypeOf(format)))
        return std::nullopt;
    return data->data(MimeTypeOf(format)).toStdString();
}

size_t ClipboardSize(TClipboardFormat format) {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasFormat(MimeTypeOf(format)))
        return 0;
    return size_t(data->data(MimeTypeOf(format)).size());
}

bool Showing(const TControl& control) {
    return WidgetOf(control)->isVisible();
}

TRect PlaceOf(const TControl& control) {
    const QRect r = WidgetOf(control)->geometry();
    // Right and bottom lie one past the last pixel, while QRect::right() is the last pixel itself:
    // left 10 and width 20 give 30, not 29.
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

std::pair<int, int> OriginInWindow(const TControl& control) {
    const QWidget* w = WidgetOf(control);
    const QPoint at = w->mapTo(w->window(), QPoint(0, 0));
    return {at.x(), at.y()};
}

bool IsChildOf(const TControl& control, const TControl& parent) {
    // Only the direct parent counts; a grandchild gives false.
    return WidgetOf(control)->parentWidget() == WidgetOf(parent);
}

AnsiString TextOf(const TControl& control) {
    const QWidget* w = WidgetOf(control);
    if (auto* button = qobject_cast<const QAbstractButton*>(w))
        return button->text().toLocal8Bit().toStdString();
    return w->windowTitle().toLocal8Bit().toStdString();
}

bool TakesFocus(const TControl& control) {
    return WidgetOf(control)->focusPolicy() != Qt::NoFocus;
}

TWindowFrame FrameOf(const TForm& form) {
    const QWidget* w = WidgetOf(form);
    const Qt::WindowFlags flags = w->windowFlags();
    TWindowFrame frame;
    // A window of fixed size has equal minimum and maximum sizes; a difference in width or height
    // alone makes it resizable.
    frame.Resizable = w->minimumSize() != w->maximumSize();
    // The flags tell what the window asks for, not what a window manager draws.
    frame.MinimizeButton = flags.testFlag(Qt::WindowMinimizeButtonHint);
    frame.MaximizeButton = flags.testFlag(Qt::WindowMaximizeButtonHint);
    frame.HelpButton = flags.testFlag(Qt::WindowContextHelpButtonHint);
    frame.SystemMenu = flags.testFlag(Qt::WindowSystemMenuHint);
    frame.HasIcon = !w->windowIcon().isNull();
    return frame;
}

} // namespace drive
