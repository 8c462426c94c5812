// What a user, or another program, does to the real native controls of the
// window, and what an observer can see of them: for the tests that drive the
// window through the system's own events. Declared in the layer's terms
// only; each system implements it beside its native objects (Qt:
// platform/qt/Driver*.cpp), in a library that only the tests link. The
// program never includes it.
//
// Every input goes to the control's native object as the system's own event
// and is handled before the call returns, as the system hands events to a
// window: the handlers it runs have run. Coordinates are pixels of the
// control's client area (inside any frame or border it draws).
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Forms.h"

namespace drive {

// ---------------------------------------------------------------- the program's set-up

// Called before the application is made: a program that drives the window
// needs no screen, unless the user named one for it. Qt: the offscreen
// platform unless QT_QPA_PLATFORM names another. Win32: nothing, Wine's
// desktop serves.
void UseNoScreen();

// Handles every event that is waiting (posted work, timers due, repaints),
// then returns. Qt: QApplication::processEvents(). Win32: PeekMessage with
// PM_REMOVE, TranslateMessage and DispatchMessage until none is left.
void ProcessEvents();

// ---------------------------------------------------------------- keys and the mouse

struct TKeyFlags {
    // A repeat of a key held down.
    bool Repeat = false;
    // The key of the numeric keypad (Enter there rather than Return).
    bool Keypad = false;
};

// The key goes down in `control` with the modifiers of `shift` held and
// types `typed` (the bytes of the program's 8-bit text; empty: a key that
// types nothing). No release follows. The key is what the system reports
// for such a press, e.g. Shift+Tab. Qt: a QKeyEvent KeyPress of the Qt key
// for `key` (Key_Backtab for Shift+Tab, Key_Enter with the keypad modifier),
// the text as Latin-1, stamped with the time of the press. Win32: the
// keyboard state set so that the modifiers read as held (SetKeyboardState),
// WM_KEYDOWN with `key` as the virtual key (bit 30 of lParam for a repeat,
// bit 24 for the keypad's Enter), then WM_CHAR for each byte typed, posted
// to the control's window and dispatched at once, so that GetMessageTime
// is the press's; the keyboard state restored after.
void PressKey(TControl& control, TKey key, TShiftState shift = {}, std::string_view typed = {},
              TKeyFlags flags = {});

// A mouse button goes down, the pointer moves, a button comes up, at (x, y)
// of `control`. `held` gives the modifier keys and the buttons held after
// the event (ssLeft, ssRight, ssMiddle). Qt: a QMouseEvent to the widget, or
// to the viewport of a scroll area, with its global position mapped from the
// widget. Win32: WM_LBUTTONDOWN (RBUTTON, MBUTTON), WM_MOUSEMOVE,
// WM_LBUTTONUP with the MK_ flags of `held` in wParam and (x, y) in lParam,
// sent to the control's window.
void MouseDown(TControl& control, TMouseButton button, TShiftState held, int x, int y);
void MouseMove(TControl& control, TShiftState held, int x, int y);
void MouseUp(TControl& control, TMouseButton button, TShiftState held, int x, int y);

// ---------------------------------------------------------------- painting

// The control paints itself now, as when the system finds it uncovered, and
// its children with it; done before this returns. A window that is not shown
// is still asked, as a system does when told to. Qt: repaint() of a shown
// widget; a QPaintEvent sent to a hidden one. Win32: RedrawWindow with
// RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN; WM_PAINT sent to a
// hidden window.
void PaintNow(TControl& control);

// Counts the paints of one control from the moment it is made. Qt: an event
// filter that counts QEvent::Paint. Win32: the window subclassed
// (SetWindowSubclass) to count WM_PAINT.
class TPaintCounter {
public:
    virtual ~TPaintCounter() = default;
    virtual int Count() const = 0;
};
std::unique_ptr<TPaintCounter> CountPaints(TControl& control);

// ---------------------------------------------------------------- message boxes and file dialogs

// A wait for the program's next modal box or file dialog, which the user
// then answers. Made before the code that opens it, it acts once the box or
// dialog is shown, from within the program's own modal loop; destroying it
// ends the wait. Qt: a timer that looks at QApplication::activeModalWidget().
// Win32: a timer (SetTimer, which the modal loop dispatches) that looks for
// an enabled window of the class #32770 owned by the program's thread
// (EnumThreadWindows) and tells a box from a file dialog by its controls.
class TModalWait {
public:
    virtual ~TModalWait() = default;
    // How many it has answered: 1 once done, 0 while it still waits.
    virtual int Answered() const = 0;
};

// How the user answers a box.
enum class TBoxAction { ClickYes, ClickNo, ClickOk, PressReturn, PressEscape, Close };

// What a box showed when it was answered. A feature the layer never asks
// for (a warning icon, other buttons) reads as nothing.
struct TShownBox {
    AnsiString Text, Title;
    std::optional<TBoxIcon> Icon;
    std::optional<TBoxButtons> Buttons;
    // The button that Return presses.
    std::optional<TBoxAnswer> DefaultButton;
    // The box, not the window beneath it, held the keyboard focus.
    bool HadFocus = false;
    // Asked to close (TBoxAction::Close), the box closed: false where the
    // system's box must be answered by a button. Such a box is answered by
    // its last button then, as closing answers where it can.
    bool Closable = true;
};

// Whether the system shows its wait cursor for the program now. Qt: the
// application's override cursor has the shape Qt::WaitCursor. Win32: the
// thread's cursor (GetCursor) is the system's wait cursor (IDC_WAIT).
bool WaitCursorShown();

// Answers the next message box as `action` says, noting first what it
// showed in `shown` (when given; it must outlive the wait). Qt: a
// QMessageBox; the text, title, icon, standard and default buttons read from
// it; clicks through QAbstractButton::click(), keys as a press and release
// to the focus widget, close() for Close. Win32: the #32770 box's static
// text (control 0xFFFF), its title, its icon (STM_GETICON of control 0x14,
// compared with LoadIcon(nullptr, IDI_ERROR); Wine numbers that control
// stc1, so it is the box's static that shows an icon), its shown buttons by
// id (IDOK, IDYES, IDNO) and default (the shown button that reports
// DLGC_DEFPUSHBUTTON, else DM_GETDEFID); BM_CLICK for a click, WM_KEYDOWN
// VK_RETURN or VK_ESCAPE posted to the focus window for the box's loop to
// read, and WM_CLOSE for Close; the focus read with GetFocus() once the box
// is shown.
std::unique_ptr<TModalWait> AnswerNextBox(TBoxAction action, TShownBox* shown = nullptr);

// What a file dialog showed when it was answered.
struct TShownFileDialog {
    AnsiString Title;
    // The folder it shows, as a full path, and the name in its name field
    // (relative to that folder; empty for none).
    AnsiString Folder, Name;
    // "Description", "*.ext;*.other" for each entry of its list of types.
    std::vector<std::pair<AnsiString, AnsiString>> Filters;
    AnsiString DefaultExt;
    bool Saving = false;
    // Only the name of a file that exists is taken.
    bool MustExist = false;
    // Taking the name of a file that exists asks first.
    bool PromptsOverwrite = false;
    // Accepting the name left the dialog open (it asked, and was told no).
    bool StayedOpen = false;
};

// Answers the next file dialog: `name` typed into its name field and
// accepted as the user's Return does, or the dialog cancelled when there is
// no name. Noted in `shown` when given (it must outlive the wait). A dialog
// still open after its name was accepted is noted and cancelled. Qt: a
// QFileDialog; its title, directory, selected file, name filters, default
// suffix, accept and file mode, and overwrite option read from it; the name
// set in its "fileNameEdit" with the listing's selection cleared, then
// accept(), and reject() for a cancel. Win32: the common file dialog; its
// title, CDM_GETFOLDERPATH and CDM_GETSPEC; what it does not show (the
// patterns of its types, the default extension, its flags, open or save)
// from the request platform/win32's NativeRunFileDialog keeps for the dialog
// it is showing; the name set with CDM_SETCONTROLTEXT on the name field
// (edt1, or cmb13), IDOK clicked, and IDCANCEL to cancel.
std::unique_ptr<TModalWait> AnswerNextFileDialog(const std::optional<AnsiString>& name,
                                                 TShownFileDialog* shown = nullptr);

// Cancels every file dialog the program shows while it lives; Answered()
// counts them. For code that must show none.
std::unique_ptr<TModalWait> CancelEveryFileDialog();

// ---------------------------------------------------------------- the clipboard

// Formats another program asks the clipboard for. Text: the 8-bit text as
// bytes (Qt: "text/plain"; Win32: CF_TEXT). UnicodeText: the same text as
// Unicode, read as UTF-8 (Qt: "text/plain;charset=utf-8"; Win32:
// CF_UNICODETEXT). Html: a marked-up text (Qt: "text/html"; Win32: the
// registered "HTML Format").
enum class TClipboardFormat { Text, UnicodeText, Html };

// Another program takes the clipboard and puts `bytes` there in `format`
// alone. Qt: QClipboard::setMimeData. Win32: OpenClipboard(nullptr),
// EmptyClipboard, SetClipboardData, CloseClipboard.
void PutOnClipboard(TClipboardFormat format, std::string_view bytes);
// The clipboard's content in `format` as another program reads it; nothing
// when the clipboard does not offer that format. Qt: the QClipboard's
// mimeData(). Win32: IsClipboardFormatAvailable and GetClipboardData.
std::optional<std::string> ReadClipboard(TClipboardFormat format);
// Only the size of the content in `format` (0 when not offered), read
// without a copy: for a program close to its memory limit.
size_t ClipboardSize(TClipboardFormat format);

// ---------------------------------------------------------------- what an observer sees

// Whether the system shows the control: it and every window it sits in are
// shown. Qt: QWidget::isVisible(). Win32: IsWindowVisible().
bool Showing(const TControl& control);

// The control's place in its native parent's client area; for a window, its
// client area's size. Qt: QWidget::geometry(). Win32: GetWindowRect mapped
// to the parent's client area (MapWindowPoints); GetClientRect for a window.
TRect PlaceOf(const TControl& control);
// The control's top-left corner in its window's client area. Qt: mapTo() the
// window. Win32: MapWindowPoints to the top-level window.
std::pair<int, int> OriginInWindow(const TControl& control);
// Whether the system has `control` as a direct child of `parent`. Qt:
// parentWidget(). Win32: GetAncestor(GA_PARENT).
bool IsChildOf(const TControl& control, const TControl& parent);
// The caption the system shows: a button's text, a window's title. Qt:
// QAbstractButton::text() or windowTitle(). Win32: GetWindowTextW as UTF-8.
AnsiString TextOf(const TControl& control);
// Whether the user can give the control the keyboard focus (a click, Tab).
// Qt: a focus policy other than Qt::NoFocus. Win32: a window that keeps the
// focus it is given (WS_TABSTOP, or no WM_SETFOCUS passed on at once).
bool TakesFocus(const TControl& control);

// How a window's frame lets the user handle it.
struct TWindowFrame {
    bool Resizable = false;
    bool MinimizeButton = false, MaximizeButton = false, HelpButton = false;
    bool SystemMenu = false;
    bool HasIcon = false;
};
// Qt: the window flags, minimumSize() against maximumSize(), windowIcon().
// Win32: WS_THICKFRAME, WS_MINIMIZEBOX, WS_MAXIMIZEBOX, WS_SYSMENU,
// WS_EX_CONTEXTHELP, and WM_GETICON.
TWindowFrame FrameOf(const TForm& form);

// A list as it is drawn, read off the system once the paints it has waiting
// are done.
struct TListLook {
    // The first row shown, whole rows its client area holds, their height.
    int TopRow = 0, RowsShown = 0, RowHeight = 0;
    // The row on the screen in the highlight colour (more than half of its
    // pixels); -1 for none in view.
    int HighlightedRow = -1;
    int ClientWidth = 0, ClientHeight = 0;
};
// Qt: the scroll bar's value, the view's rows, and the pixels of the
// window's backing store (QScreen::grabWindow) against the palette's
// highlight. Win32: LB_GETTOPINDEX, LB_GETITEMHEIGHT, GetClientRect, and the
// window's pixels (BitBlt from its DC) against COLOR_HIGHLIGHT.
TListLook LookOf(const TListBox& list);
// The text the list draws row `row` with when it paints (the row must be in
// view), one byte for each character. Qt: the text items the view draws
// when rendered onto a recording paint device. Win32: the list painted into
// an enhanced metafile (WM_PRINTCLIENT) and its text records read back.
AnsiString RowText(const TListBox& list, int row);

// What a list box told its native list of the changes to its lines, counted
// from its start.
struct TListNews {
    int Resets = 0, Inserts = 0, Removals = 0, ChangedLines = 0;
    int Total() const { return Resets + Inserts + Removals + ChangedLines; }
};
TListNews NewsOf(const TListBox& list);

// The user works the list's scroll bar. Qt: QScrollBar::triggerAction.
// Win32: WM_VSCROLL with SB_LINEDOWN, SB_PAGEDOWN, SB_BOTTOM and so on.
enum class TScrollAction { LineUp, LineDown, PageUp, PageDown, ToTop, ToBottom };
void ScrollList(TListBox& list, TScrollAction action);

// The mouse wheel turns by `notches` (positive: away from the user) over
// (x, y) of the control. Qt: a QWheelEvent of 120 for each notch. Win32:
// WM_MOUSEWHEEL with WHEEL_DELTA for each notch.
void TurnWheel(TControl& control, int notches, int x, int y);

// A fast typist types `typed` (bytes of the program's 8-bit text) into the
// control: every key's events are queued at once, with the moment each key
// went down, and handled in order after; a slow handler does not move those
// moments. Qt: QKeyEvents with their timestamps, posted, then handled.
// Win32: WM_KEYDOWN and WM_CHAR posted to the window, then dispatched.
void TypeQuickly(TControl& control, std::string_view typed);

// What a screen reader reads of a list through the system's accessibility
// interface: whether it is a list, its name, and its value (the current
// row's text), each as the UTF-8 of the text the reader gets. Qt:
// QAccessible::queryAccessibleInterface of the list's widget, its role(),
// text(Name) and text(Value). Win32: AccessibleObjectFromWindow with
// OBJID_CLIENT and IID_IAccessible, get_accRole, get_accName and
// get_accValue of CHILDID_SELF.
struct TAccessibleLook {
    bool IsList = false;
    AnsiString Name, Value;
};
TAccessibleLook ReadAccessible(const TListBox& list);

} // namespace drive
