// The tests' driver in Win32: input as the windows' own messages, and what
// the windows show. Boxes and dialogs are in DriverModal.cpp.
#include "platform/win32/Win32Native.h"

#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <iterator>

#include "platform/testing/Driver.h"
#include "platform/win32/WideText.h"

namespace drive {

namespace {

// The modifiers of `shift` read as held, and no others, while it lives: the
// messages sent meanwhile see the keyboard as the user's press left it.
class HeldKeys {
public:
    // Starts from the thread's present key table and changes only the nine entries set below, so
    // Caps Lock, Num Lock and the rest read as they did before.
    explicit HeldKeys(TShiftState shift) {
        GetKeyboardState(saved_);
        BYTE state[256];
        std::copy(std::begin(saved_), std::end(saved_), state);
        const auto hold = [&state](int key, bool down) {
            // 0x80 is the high bit, which GetKeyState reports as "down"; the low bit, the toggle,
            // is cleared for these keys either way.
            state[key] = down ? 0x80 : 0;
        };
        // The general code and the left-hand one are set together, so a handler that asks for
        // either finds the key held.
        hold(VK_SHIFT, shift.Contains(ssShift));
        hold(VK_LSHIFT, shift.Contains(ssShift));
        hold(VK_CONTROL, shift.Contains(ssCtrl));
        hold(VK_LCONTROL, shift.Contains(ssCtrl));
        hold(VK_MENU, shift.Contains(ssAlt));
        hold(VK_LMENU, shift.Contains(ssAlt));
        hold(VK_LBUTTON, shift.Contains(ssLeft));
        hold(VK_RBUTTON, shift.Contains(ssRight));
        hold(VK_MBUTTON, shift.Contains(ssMiddle));
        // This changes the calling thread's key table, which GetKeyState reads; GetAsyncKeyState
        // does not see it.
        SetKeyboardState(state);
    }
    ~HeldKeys() { SetKeyboardState(saved_); }
    HeldKeys(const HeldKeys&) = delete;
    HeldKeys& operator=(const HeldKeys&) = delete;

private:
    BYTE saved_[256];
};

// Builds the wParam of a mouse message. Alt has no MK_ flag, so a handler can learn of it only
// from the key state that SendMouse sets up. Left button with Shift gives MK_LBUTTON | MK_SHIFT, 1
// | 4 = 5.
WPARAM MouseFlags(TShiftState held) {
    WPARAM flags = 0;
    if (held.Contains(ssLeft))
        flags |= MK_LBUTTON;
    if (held.Contains(ssRight))
        flags |= MK_RBUTTON;
    if (held.Contains(ssMiddle))
        flags |= MK_MBUTTON;
    if (held.Contains(ssShift))
        flags |= MK_SHIFT;
    if (held.Contains(ssCtrl))
        flags |= MK_CONTROL;
    return flags;
}

// x and y are client coordinates. The message is sent, not posted, so the handler has finished
// before `keys` puts the old key state back.
void SendMouse(TControl& control, UINT msg, TShiftState held, int x, int y) {
    const HeldKeys keys(held);
    SendMessageW(WindowOf(control), msg, MouseFlags(held), MAKELPARAM(x, y));
}

UINT ButtonMessage(TMouseButton button, bool down) {
    switch (button) {
    case TMouseButton::mbRight:
        return down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
    case TMouseButton::mbMiddle:
        return down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
    default:
        return down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
    }
}

// Counts WM_PAINT in a subclass of the window, removed with it.
class PaintCounter : public TPaintCounter {
public:
    // The object's own address is the subclass id, so several counters can watch one window
    // without replacing each other. Without a window the count stays 0.
    explicit PaintCounter(HWND hwnd) : hwnd_(hwnd) {
        if (hwnd_)
            SetWindowSubclass(hwnd_, Proc, UINT_PTR(this), DWORD_PTR(this));
    }
    ~PaintCounter() override {
        if (hwnd_)
            RemoveWindowSubclass(hwnd_, Proc, UINT_PTR(this));
    }
    PaintCounter(const PaintCounter&) = delete;
    PaintCounter& operator=(const PaintCounter&) = delete;
    int Count() const override { return count_; }

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                 DWORD_PTR data) {
        auto* self = reinterpret_cast<PaintCounter*>(data);
        // Counted before it is passed on, so the window still paints as usual. A WM_PAINT sent
        // directly, as PaintNow does to a hidden window, counts as well.
        if (msg == WM_PAINT)
            ++self->count_;
        // The last message a window gets. The subclass has to go before the window does, and
        // clearing hwnd_ keeps the destructor away from a handle that is no longer valid. The
        // count stays readable.
        if (msg == WM_NCDESTROY) {
            RemoveWindowSubclass(hwnd, Proc, UINT_PTR(self));
            self->hwnd_ = nullptr;
        }
        return DefSubclassProc(hwnd, msg, wParam, lParam);
    }

    HWND hwnd_;
    int count_ = 0;
};

// HTML has no fixed format number: it is registered by name, and the same name gives the same
// number to every program in the session.
UINT FormatOf(TClipboardFormat format) {
    switch (format) {
    case TClipboardFormat::Text:
        return CF_TEXT;
    case TClipboardFormat::UnicodeText:
        return CF_UNICODETEXT;
    case TClipboardFormat::Html:
        return RegisterClipboardFormatW(L"HTML Format");
    }
    return 0;
}

// Opens the clipboard, waiting a little while another program holds it.
bool OpenClipboardNow() {
    // At most 100 tries with 10 ms between them, so about a second passes before it gives up.
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (OpenClipboard(nullptr))
            return true;
        Sleep(10);
    }
    return false;
}

// Holds the clipboard open for a scope. It must be tested before use, since opening can fail, and
// it closes only what it opened itself.
class ClipboardOpen {
public:
    ClipboardOpen() : open_(OpenClipboardNow()) {}
    ~ClipboardOpen() {
        if (open_)
            CloseClipboard();
    }
    ClipboardOpen(const ClipboardOpen&) = delete;
    ClipboardOpen& operator=(const ClipboardOpen&) = delete;
    explicit operator bool() const { return open_; }

private:
    bool open_;
};

// The content in `format`, up to its terminating zero, as UTF-8 for
// Unicode text and as bytes for the rest.
std::optional<std::string> ClipboardContent(TClipboardFormat format) {
    const UINT id = FormatOf(format);
    // This question needs no open clipboard, so a missing format is answered at once, without the
    // wait in OpenClipboardNow.
    if (!IsClipboardFormatAvailable(id))
        return std::nullopt;
    const ClipboardOpen open;
    if (!open)
        return std::nullopt;
    // The handle stays the clipboard's property: it is locked and unlocked here but not freed, and
    // the text is copied out before `open` closes the clipboard.
    HANDLE data = GetClipboardData(id);
    if (!data)
        return std::nullopt;
    const void* p = GlobalLock(data);
    if (!p)
        return std::nullopt;
    // The block may be larger than what was put in it, so the search stops at the first zero, or
    // at the block's end if there is none. "ab" and its zero in a 16-byte block give 2 characters.
    const size_t room = GlobalSize(data);
    std::string text;
    if (format == TClipboardFormat::UnicodeText) {
        const auto* wide = static_cast<const wchar_t*>(p);
        const size_t n = std::find(wide, wide + room / sizeof(wchar_t), L'\0') - wide;
        text = Utf8FromWide(std::wstring(wide, n));
    } else {
        const auto* bytes = static_cast<const char*>(p);
        text.assign(bytes, std::find(bytes, bytes + room, '\0'));
    }
    GlobalUnlock(data);
    return text;
}

} // namespace

void UseNoScreen() {}

bool WaitCursorShown() {
    // A system cursor is a shared resource: loading it again gives the same handle, so comparing
    // handles is enough.
    return GetCursor() == LoadCursorW(nullptr, MAKEINTRESOURCEW(32514) /* IDC_WAIT */);
}

// Runs until the thread's queue is empty, including what the handlers post meanwhile; due timers
// and waiting paints are dispatched too.
void ProcessEvents() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// Posted, then dispatched at once without translation (the characters come
// as their own messages): the handler reads the time of its message.
void DispatchKeys(HWND hwnd) {
    MSG msg;
    // Takes only key messages for this window or its children; everything else stays queued, in
    // order, for ProcessEvents.
    while (PeekMessageW(&msg, hwnd, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE))
        DispatchMessageW(&msg);
}

// Posts one key-down and a character message for each convertible byte of `typed`, then dispatches
// them. The caller says what the key types, since nothing is translated here, and no key-up
// follows.
void PressKey(TControl& control, TKey key, TShiftState shift, std::string_view typed,
              TKeyFlags flags) {
    HWND hwnd = WindowOf(control);
    const HeldKeys keys(shift);
    // The system's key messages when Alt is held.
    const bool alt = shift.Contains(ssAlt);
    // The low word is the repeat count, 1, and the scan code starts at bit 16: Return, scan code
    // 0x1C, gives 0x001C0001.
    LPARAM lParam = 1 | LPARAM(MapVirtualKeyW(UINT(key), MAPVK_VK_TO_VSC) << 16);
    // Bit 24 is the extended-key flag, bit 29 says that Alt is down, and bit 30 that the key was
    // down already, as in auto-repeat.
    if (flags.Keypad)
        lParam |= LPARAM(1) << 24;
    if (alt)
        lParam |= LPARAM(1) << 29;
    if (flags.Repeat)
        lParam |= LPARAM(1) << 30;
    PostMessageW(hwnd, alt ? WM_SYSKEYDOWN : WM_KEYDOWN, WPARAM(key), lParam);
    for (const char byte : typed) {
        wchar_t wide = 0;
        if (MultiByteToWideChar(CP_ACP, 0, &byte, 1, &wide, 1) != 1)
            continue;
        PostMessageW(hwnd, alt ? WM_SYSCHAR : WM_CHAR, WPARAM(wide), lParam);
    }
    // Has to happen while `keys` lives, or the handlers would not see the modifiers held.
    DispatchKeys(hwnd);
}

// Posts the whole text before any of it is handled, so while the first key is handled the rest
// already waits in the queue. "ab" queues down a, char a, down b, char b.
void TypeQuickly(TControl& control, std::string_view typed) {
    HWND hwnd = WindowOf(control);
    for (const char byte : typed) {
        const auto u = static_cast<unsigned char>(byte);
        // The low byte is the virtual key, the high byte the modifiers it needs, and -1 means that
        // no key types the character. On a US layout 'A' gives 0x0141, so the key is 0x41; the
        // Shift part is dropped.
        const SHORT scan = VkKeyScanA(char(u));
        const WPARAM key = scan == -1 ? WPARAM(TKey::Unknown) : WPARAM(scan & 0xFF);
        const LPARAM lParam = 1 | LPARAM(MapVirtualKeyW(UINT(key), MAPVK_VK_TO_VSC) << 16);
        wchar_t wide = 0;
        PostMessageW(hwnd, WM_KEYDOWN, key, lParam);
        if (MultiByteToWideChar(CP_ACP, 0, &byte, 1, &wide, 1) == 1)
            PostMessageW(hwnd, WM_CHAR, WPARAM(wide), lParam);
    }
    DispatchKeys(hwnd);
}

void TurnWheel(TControl& control, int notches, int x, int y) {
    HWND hwnd = WindowOf(control);
    POINT at{x, y};
    // A wheel message carries screen coordinates, unlike the other mouse messages here.
    ClientToScreen(hwnd, &at);
    // The turn is a signed high word: -1 notch is -120, or 0xFF88, and makes wParam 0xFF880000.
    // The low word is zero: no key or button held.
    SendMessageW(hwnd, WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(SHORT(notches * WHEEL_DELTA))),
                 MAKELPARAM(at.x, at.y));
}

// `held` goes through unchanged: the pressed button is not added to it, so the caller decides
// whether it reads as held.
void MouseDown(TControl& control, TMouseButton button, TShiftState held, int x, int y) {
    SendMouse(control, ButtonMessage(button, true), held, x, y);
}

void MouseMove(TControl& control, TShiftState held, int x, int y) {
    SendMouse(control, WM_MOUSEMOVE, held, x, y);
}

void MouseUp(TControl& control, TMouseButton button, TShiftState held, int x, int y) {
    SendMouse(control, ButtonMessage(button, false), held, x, y);
}

void PaintNow(TControl& control) {
    HWND hwnd = WindowOf(control);
    // The system sends no WM_PAINT to a hidden window, so there the message is sent by hand to run
    // the paint handler. A visible one is invalidated with its children and painted before this
    // returns.
    if (IsWindowVisible(hwnd))
        RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    else
        SendMessageW(hwnd, WM_PAINT, 0, 0);
}

std::unique_ptr<TPaintCounter> CountPaints(TControl& control) {
    return std::make_unique<PaintCounter>(WindowOf(control));
}

// Text and Html are stored byte for byte with a zero added; no HTML Format header is made here.
void PutOnClipboard(TClipboardFormat format, std::string_view bytes) {
    HGLOBAL block = nullptr;
    if (format == TClipboardFormat::UnicodeText) {
        const std::wstring wide = WideFromUtf8(std::string(bytes));
        block = GlobalAlloc(GMEM_MOVEABLE, (wide.size() + 1) * sizeof(wchar_t));
        if (void* p = block ? GlobalLock(block) : nullptr) {
            std::memcpy(p, wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));
            GlobalUnlock(block);
        }
    } else {
        block = GlobalAlloc(GMEM_MOVEABLE, bytes.size() + 1);
        if (auto* p = static_cast<char*>(block ? GlobalLock(block) : nullptr)) {
            std::memcpy(p, bytes.data(), bytes.size());
            p[bytes.size()] = '\0';
            GlobalUnlock(block);
        }
    }
    const ClipboardOpen open;
    // Once SetClipboardData succeeds the system owns the block and it must not be freed; after a
    // failure at any earlier step it is still ours. The order also keeps the old content unless
    // there is a block to replace it.
    if (!block || !open || !EmptyClipboard() || !SetClipboardData(FormatOf(format), block))
        GlobalFree(block);
}

std::optional<std::string> ReadClipboard(TClipboardFormat format) {
    return ClipboardContent(format);
}

// Gives 0 for a missing format, a clipboard that would not open and empty text alike;
// ReadClipboard tells the first two from the last.
size_t ClipboardSize(TClipboardFormat format) {
    const UINT id = FormatOf(format);
    if (!IsClipboardFormatAvailable(id))
        return 0;
    const ClipboardOpen open;
    HANDLE data = open ? GetClipboardData(id) : nullptr;
    const void* p = data ? GlobalLock(data) : nullptr;
    if (!p)
        return 0;
    // What ReadClipboard would give, up to the terminating zero, counted in place.
    const size_t room = GlobalSize(data);
    size_t size = 0;
    if (format == TClipboardFormat::UnicodeText) {
        const auto* wide = static_cast<const wchar_t*>(p);
        const size_t n = std::find(wide, wide + room / sizeof(wchar_t), L'\0') - wide;
        // The conversion call fails on a length of 0, so empty text is left out. With no buffer it
        // returns the bytes needed: "é" is one unit but counts 2.
        if (n > 0)
            size = size_t(WideCharToMultiByte(CP_UTF8, 0, wide, int(n), nullptr, 0, nullptr,
                                              nullptr));
    } else {
        const auto* bytes = static_cast<const char*>(p);
        size = size_t(std::find(bytes, bytes + room, '\0') - bytes);
    }
    GlobalUnlock(data);
    return size;
}

bool Showing(const TControl& control) {
    return IsWindowVisible(WindowOf(control));
}

TRect PlaceOf(const TControl& control) {
    HWND hwnd = WindowOf(control);
    RECT r{};
    // A top-level window gives its client size at 0, 0, not its place on the screen; a child gives
    // its outer rectangle in its parent's client coordinates.
    if (!(GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD)) {
        GetClientRect(hwnd, &r);
        return {0, 0, r.right, r.bottom};
    }
    GetWindowRect(hwnd, &r);
    // Maps both corners at once. A child at 110, 220 to 160, 240 on the screen, in a parent whose
    // client area starts at 100, 200, gives 10, 20, 60, 40.
    MapWindowPoints(HWND_DESKTOP, GetAncestor(hwnd, GA_PARENT), reinterpret_cast<POINT*>(&r), 2);
    return {r.left, r.top, r.right, r.bottom};
}

std::pair<int, int> OriginInWindow(const TControl& control) {
    HWND hwnd = WindowOf(control);
    POINT at{0, 0};
    MapWindowPoints(hwnd, GetAncestor(hwnd, GA_ROOT), &at, 1);
    return {at.x, at.y};
}

bool IsChildOf(const TControl& control, const TControl& parent) {
    HWND hwnd = WindowOf(control);
    // Direct children only. The test of hwnd keeps two controls without windows from passing as
    // child and parent, null equal to null.
    return hwnd && GetAncestor(hwnd, GA_PARENT) == WindowOf(parent);
}

AnsiString TextOf(const TControl& control) {
    HWND hwnd = WindowOf(control);
    // One more for the terminating zero. The length asked for beforehand may be more than the text
    // needs, so the string is then cut to what was really copied.
    std::wstring text(size_t(GetWindowTextLengthW(hwnd)) + 1, L'\0');
    text.resize(size_t(GetWindowTextW(hwnd, text.data(), int(text.size()))));
    return Utf8FromWide(text);
}

bool TakesFocus(const TControl& control) {
    HWND hwnd = WindowOf(control);
    // A tab stop is taken at its word, without moving the focus. Other windows are tried for real,
    // so their focus handlers run, and the focus is put back afterwards.
    if (GetWindowLongW(hwnd, GWL_STYLE) & WS_TABSTOP)
        return true;
    // A window that passes the focus on at once does not keep it.
    HWND before = GetFocus();
    SetFocus(hwnd);
    const bool kept = GetFocus() == hwnd;
    SetFocus(before);
    return kept;
}

TWindowFrame FrameOf(const TForm& form) {
    HWND hwnd = WindowOf(form);
    const LONG style = GetWindowLongW(hwnd, GWL_STYLE);
    const LONG exStyle = GetWindowLongW(hwnd, GWL_EXSTYLE);
    TWindowFrame frame;
    frame.Resizable = style & WS_THICKFRAME;
    frame.MinimizeButton = style & WS_MINIMIZEBOX;
    frame.MaximizeButton = style & WS_MAXIMIZEBOX;
    frame.HelpButton = exStyle & WS_EX_CONTEXTHELP;
    frame.SystemMenu = style & WS_SYSMENU;
    // Finds an icon set on the window itself; one that comes only from the window class is
    // answered with 0.
    frame.HasIcon = SendMessageW(hwnd, WM_GETICON, ICON_SMALL, 0) ||
                    SendMessageW(hwnd, WM_GETICON, ICON_BIG, 0);
    return frame;
}

} // namespace drive
