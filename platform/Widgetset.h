// What each system supplies beneath the component classes: its native
// controls, boxes, dialogs, pictures and clipboard. The classes of
// platform/*.h keep every rule (indexes, keys, focus, handler errors, what a
// box or dialog is asked and what comes back) and call down to these for
// the things only a system can do; a native object calls back up through
// the events interface of its component (platform/Controls.h, Forms.h).
//
// platform/qt/ and platform/win32/ each implement this header and nothing
// else of the layer. The program never includes it.
#pragma once

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/Clipboard.h"
#include "platform/Dialogs.h"
#include "platform/Forms.h"
#include "platform/Scale.h"

// A control's native object: a widget or a window of the system.
class TNativeControl {
public:
    virtual ~TNativeControl() = default;
    TNativeControl() = default;
    TNativeControl(const TNativeControl&) = delete;
    TNativeControl& operator=(const TNativeControl&) = delete;

    // Places the control in `parent` (nullptr: in no window, hidden), shown
    // when `visible`.
    virtual void SetParent(TNativeControl* parent, bool visible) = 0;
    virtual void SetBounds(int left, int top, int width, int height) = 0;
    // Called only while the control has a parent.
    virtual void SetVisible(bool visible) = 0;
    virtual bool Focused() const = 0;
    virtual void SetFocus() = 0;
    // A caption, for the controls that show one.
    virtual void SetText(const AnsiString&) {}
    // The name a screen reader says for the control (a text, UTF-8).
    virtual void SetAccessibleName(const AnsiString&) {}
    // Asks for a repaint; with `now` it is done before this returns.
    virtual void Invalidate(bool now) = 0;
};

class TNativeWindow : public TNativeControl {
public:
    virtual int ClientWidth() const = 0;
    virtual int ClientHeight() const = 0;
    virtual void SetClientSize(int width, int height) = 0;
    virtual void SetBorder(TBorderStyle style) = 0;
    virtual void SetIcon(const TBitmap& icon) = 0;
    // The face colour of buttons as the background.
    virtual void SetColorButtonFace() = 0;
    // Shows the window, centred on the desktop, frame included, when `centred`.
    virtual void Show(bool centred) = 0;
    virtual bool Shown() const = 0;
    // Asks the window to close, as its close button does.
    virtual void Close() = 0;
    // Brings the window to the front and makes it the active window.
    virtual void Activate() = 0;
    // Runs `work` once the event being handled is done (a box cannot open
    // inside a paint).
    virtual void Later(std::function<void()> work) = 0;
};

// A list's rows: it draws each from its list box's events (TListEvents),
// the current row highlighted, and tells them the user's keys, typed
// characters and mouse input. The system's own list never moves its
// selection: the list box's rules decide every change of the current row.
class TNativeList : public TNativeControl {
public:
    virtual void SetRowHeight(int height) = 0;
    // The rows a page key moves by, as the system's lists page; at least one.
    virtual int PageRows() const = 0;
    // The first row in view, and how many whole rows the view holds (at
    // least one).
    virtual int TopRow() const = 0;
    virtual int RowsInView() const = 0;
    // The store's changes, after each: the rows in view stay in view. None
    // of these may throw: a batch of changes ends in a destructor.
    virtual void Inserted(int row) noexcept = 0;
    virtual void Removed(int row) noexcept = 0;
    virtual void ResetBegins() noexcept = 0;
    virtual void ResetEnded() noexcept = 0;
    virtual void RowChanged(int row) noexcept = 0;
    // Row k (none for -1) is current; `reveal` scrolls it into view, and
    // without it the rows in view stay.
    virtual void CurrentChanged(int k, bool reveal) noexcept = 0;
};

// The pixels of a picture: a block of rows that the system shows as it is.
struct TPixelRows {
    unsigned char* bits = nullptr;
    std::ptrdiff_t stride = 0;
};

class TNativeBitmap {
public:
    virtual ~TNativeBitmap() = default;
    // Makes a new zeroed picture (none for an empty size) in place of the old
    // one; 8-bit pictures get `palette` (256 colours, 0x00RRGGBB). Fails with
    // EOutOfResources, the old picture kept, when there is no room.
    virtual TPixelRows Make(int width, int height, TPixelFormat format,
                            const uint32_t* palette) = 0;
};

class TNativeClipboard {
public:
    virtual ~TNativeClipboard() = default;
    // Puts the bytes before the zero byte on the clipboard as its only text;
    // false, the clipboard as it was, when it cannot be taken.
    virtual bool PutText(const char* buffer) = 0;
};

// What a file dialog is asked.
struct TFileDialogRequest {
    AnsiString Title;
    // "Description", "*.ext;*.other" pairs.
    std::vector<std::pair<AnsiString, AnsiString>> Filters;
    AnsiString DefaultExt;
    AnsiString InitialDir;
    AnsiString FileName;
    unsigned Options = 0;
    bool Saving = false;
};

class TNativeApplication {
public:
    virtual ~TNativeApplication() = default;
    // Runs the message loop until the main window is closed.
    virtual void Run() = 0;
    virtual void SetFont(const TFontChoice& font) = 0;
};

// A modal box owned by `owner` (none: by no window); what it shows is plain
// text. Closing it answers as its last button does.
TBoxAnswer NativeShowBox(TNativeWindow* owner, const AnsiString& text, const AnsiString& caption,
                         TBoxButtons buttons, TBoxIcon icon);
// Shows a modal file dialog owned by `owner`: the chosen file's full path,
// or nothing when the user cancelled. A dialog that failed is thrown.
std::optional<AnsiString> NativeRunFileDialog(TNativeWindow* owner,
                                              const TFileDialogRequest& request);

// Shows the system's wait cursor over the program's windows, or gives back
// the cursor shown before it (TWaitCursor decides when).
void NativeShowWaitCursor(bool shown);

// The native pixels of one design pixel in the coordinates the layer hands
// the system, as the system reports them: 1 where the toolkit itself counts
// in design pixels and enlarges the window (platform/Scale.h).
int NativeScaleFactor();

// Characters typed within this many milliseconds of each other are one
// search in a list.
int NativeTypingInterval();
// The byte a list's search takes for `byte` in either case, as the system
// shows the 8-bit text.
unsigned char NativeFoldCase(unsigned char byte);

// Made by the system's code: one each, the component passed as its events.
std::unique_ptr<TNativeApplication> MakeNativeApplication(int& argc, char** argv);
std::unique_ptr<TNativeWindow> MakeNativeWindow(TFormEvents& form);
std::unique_ptr<TNativeControl> MakeNativeGroupBox();
std::unique_ptr<TNativeControl> MakeNativeImage(TImageEvents& image);
std::unique_ptr<TNativeControl> MakeNativeButton(TButtonEvents& button);
std::unique_ptr<TNativeList> MakeNativeList(TListEvents& list);
std::unique_ptr<TNativeBitmap> MakeNativeBitmap();
std::unique_ptr<TNativeClipboard> MakeNativeClipboard();
