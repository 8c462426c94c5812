// Controls as windows: made late, when their parent has a window, and
// destroyed with their native object. The group box and the button are the
// system's, subclassed; the image is a window class of the layer's own.
#include "platform/win32/Win32Native.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <utility>

#include "platform/win32/WideText.h"

// ---------------------------------------------------------------- keys

TShiftState KeyboardShift() {
    // GetKeyState is negative while a key is down. It answers as of the last message this thread
    // took from its queue, so the result fits the input being handled.
    TShiftState shift;
    if (GetKeyState(VK_SHIFT) < 0)
        shift << ssShift;
    if (GetKeyState(VK_CONTROL) < 0)
        shift << ssCtrl;
    if (GetKeyState(VK_MENU) < 0)
        shift << ssAlt;
    return shift;
}

// ---------------------------------------------------------------- Win32Control

Win32Control::~Win32Control() {
    // A parent that still listed this object would call Make on it later, when it is gone.
    StopWaiting();
    // The children outlive this list; without the null their own StopWaiting would reach into it
    // after its end.
    for (Win32Control* child : waiting_)
        child->waitingIn_ = nullptr;
    if (hwnd) {
        // Set first, because DestroyWindow sends its messages before it returns and SubclassProc
        // must already keep them from Subclassed. Child windows end with this one; their
        // procedures null their hwnd at WM_NCDESTROY, so their objects simply have no window
        // afterwards.
        ending_ = true;
        ++destroying_;
        DestroyWindow(hwnd);
        --destroying_;
    }
}

// Keeps both sides of the link in step: waitingIn_ names the parent whose waiting_ list holds this
// object, and is null otherwise. Calling it again does nothing.
void Win32Control::StopWaiting() {
    if (!waitingIn_)
        return;
    auto& list = waitingIn_->waiting_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    waitingIn_ = nullptr;
}

// Needs the window, so the system controls call it from Made. Messages sent during CreateWindowExW
// have passed by then and never reach Subclassed.
void Win32Control::Subclass() {
    SetWindowSubclass(hwnd, SubclassProc, 0, DWORD_PTR(this));
}

LRESULT Win32Control::SystemDefault(UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefSubclassProc(hwnd, msg, wParam, lParam);
}

// While this object destroys the window it is only partly there: the system
// control ends alone.
LRESULT CALLBACK Win32Control::SubclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam,
                                            UINT_PTR id, DWORD_PTR data) {
    auto* self = reinterpret_cast<Win32Control*>(data);
    // The last message a window gets, also when its parent's end brings it down. With hwnd null
    // the other methods only record state; the call below therefore uses the parameter, not the
    // member.
    if (msg == WM_NCDESTROY) {
        RemoveWindowSubclass(hwnd, SubclassProc, id);
        self->hwnd = nullptr;
        return DefSubclassProc(hwnd, msg, wParam, lParam);
    }
    if (self->ending_)
        return DefSubclassProc(hwnd, msg, wParam, lParam);
    return self->Subclassed(msg, wParam, lParam);
}

// Creates the window from what MoveTo, ShowText and PlaceIn have stored, then makes the windows of
// the children that waited for it, and through them of theirs. The object goes along as the
// creation parameter: ClassProc picks it up for the layer's own classes, while the system controls
// are tied to it by Subclass.
void Win32Control::Make(HWND parent) {
    hwnd = CreateWindowExW(exStyle, className, text.c_str(),
                           style | WS_CHILD | WS_CLIPSIBLINGS | (visible ? WS_VISIBLE : 0), left,
                           top, width, height, parent, nullptr, LayerInstance(), this);
    if (!hwnd)
        throw EOutOfResources("Error creating window");
    // SetFont reaches only windows that exist when it runs, so a later one fetches the font here.
    if (HFONT font = ApplicationFont())
        SendMessageW(hwnd, WM_SETFONT, WPARAM(font), FALSE);
    Made();
    // The list is emptied before the loop and each link is cleared before the child's Make, so no
    // child still counts as waiting once it has a window.
    for (Win32Control* child : std::exchange(waiting_, {})) {
        child->waitingIn_ = nullptr;
        child->Make(hwnd);
    }
}

// Without a parent the control is hidden; under a parent that has no window yet it joins the
// waiting list; otherwise it gets its window now, or moves the one it has. Leaving the old list
// first keeps it in one list at most.
void Win32Control::PlaceIn(Win32Control* parent, bool shown) {
    StopWaiting();
    visible = shown;
    if (!parent) {
        // A control taken out of its window is hidden until it is placed again.
        if (hwnd)
            ShowWindow(hwnd, SW_HIDE);
        return;
    }
    if (!parent->hwnd) {
        parent->waiting_.push_back(this);
        waitingIn_ = parent;
        return;
    }
    if (hwnd) {
        ::SetParent(hwnd, parent->hwnd);
        ShowWindow(hwnd, shown ? SW_SHOWNA : SW_HIDE);
    } else {
        Make(parent->hwnd);
    }
}

// The numbers are stored even without a window, since Make creates it from them. An existing
// window keeps its place in the stacking order and is not activated.
void Win32Control::MoveTo(int l, int t, int w, int h) {
    left = l;
    top = t;
    width = w;
    height = h;
    if (hwnd)
        SetWindowPos(hwnd, nullptr, l, t, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
}

// The flag decides on WS_VISIBLE when Make runs later. SW_SHOWNA shows the window without
// activating it.
void Win32Control::ShowChild(bool shown) {
    visible = shown;
    if (hwnd)
        ShowWindow(hwnd, shown ? SW_SHOWNA : SW_HIDE);
}

bool Win32Control::HoldsFocus() const {
    return hwnd && GetFocus() == hwnd;
}

void Win32Control::TakeFocus() {
    if (hwnd)
        ::SetFocus(hwnd);
}

void Win32Control::ShowText(const AnsiString& caption) {
    text = WideFromUtf8(caption);
    if (hwnd)
        SetWindowTextW(hwnd, text.c_str());
}

void Win32Control::Redraw(bool now) {
    if (!hwnd)
        return;
    // Only marks the area; several calls before the next WM_PAINT end in one paint. UpdateWindow
    // sends that message at once instead of leaving it until the queue is empty.
    InvalidateRect(hwnd, nullptr, FALSE);
    if (now)
        UpdateWindow(hwnd);
}

// The procedure of the layer's own window classes. It ties window and object together at
// WM_NCCREATE, unties them at WM_NCDESTROY, and passes what comes between to Handle.
LRESULT CALLBACK Win32Control::ClassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, LONG_PTR(create->lpCreateParams));
        // CreateWindowExW has not returned yet, but Handle already needs the handle for the
        // messages sent during creation.
        reinterpret_cast<Win32Control*>(create->lpCreateParams)->hwnd = hwnd;
    }
    // Ends the loop in Run. QuitWindow is null while no loop runs, so a window destroyed then
    // posts nothing.
    if (msg == WM_DESTROY && hwnd == QuitWindow())
        PostQuitMessage(0);
    auto* self = reinterpret_cast<Win32Control*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!self)
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    if (msg == WM_NCDESTROY) {
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        self->hwnd = nullptr;
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
    // Inside the destructor the object is a Win32Control only: Handle is
    // the plain default then.
    try {
        return self->Handle(msg, wParam, lParam);
    } catch (...) {
        // An exception must not unwind through the system code that called this procedure. The
        // bare throw raises the current exception again, so it has to run inside this catch block.
        // The message is then answered with 0.
        CallHandler([] { throw; });
    }
    return 0;
}

namespace {

// A control that never keeps the focus hands it back where it came from, or
// to its window, which gives it to its active control.
void HandFocusBack(HWND hwnd, WPARAM previous) {
    // WM_SETFOCUS names the window that lost the focus in wParam, or null when there was none. The
    // comparison below stops a window from handing the focus to itself.
    HWND to = previous ? HWND(previous) : GetAncestor(hwnd, GA_ROOT);
    if (to && to != hwnd)
        ::SetFocus(to);
}

// ---------------------------------------------------------------- group box

// A frame without a title. It paints its inside itself: the window clips
// its children, so nobody else would.
class Win32GroupBox : public Win32Native<TNativeControl> {
public:
    Win32GroupBox() : Win32Native(L"BUTTON", BS_GROUPBOX | WS_CLIPCHILDREN) {}

private:
    void Made() override { Subclass(); }

    LRESULT Subclassed(UINT msg, WPARAM wParam, LPARAM lParam) override {
        switch (msg) {
        // The device context comes in wParam. Returning 1 says the background is done.
        case WM_ERASEBKGND: {
            RECT r;
            GetClientRect(hwnd, &r);
            FillRect(HDC(wParam), &r, GetSysColorBrush(COLOR_BTNFACE));
            return 1;
        }
        case WM_SETFOCUS:
            HandFocusBack(hwnd, wParam);
            return 0;
        }
        return SystemDefault(msg, wParam, lParam);
    }
};

// ---------------------------------------------------------------- button

// The system's push button, worked by the mouse alone: it never takes the
// focus, shows itself pressed while the left button is held on it, and
// clicks when the button is released over it.
class Win32Button : public Win32Native<TNativeControl> {
public:
    // The events object is kept by reference and must outlive the button.
    explicit Win32Button(TButtonEvents& events)
        : Win32Native(L"BUTTON", BS_PUSHBUTTON), events_(events) {}

private:
    void Made() override { Subclass(); }

    LRESULT Subclassed(UINT msg, WPARAM wParam, LPARAM lParam) override {
        switch (msg) {
        // The second press of a quick pair arrives as a double click; treated as a press, it
        // clicks too. Neither message goes on to the system's handling, which would take the
        // focus.
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            SetCapture(hwnd);
            held_ = true;
            SendMessageW(hwnd, BM_SETSTATE, TRUE, 0);
            return 0;
        case WM_MOUSEMOVE:
            // With the mouse captured, moves outside arrive too: the button rises when the pointer
            // leaves it and sinks again when it returns.
            if (held_)
                SendMessageW(hwnd, BM_SETSTATE, Inside(hwnd, lParam), 0);
            return SystemDefault(msg, wParam, lParam); // hot tracking
        case WM_LBUTTONUP:
            if (held_) {
                // ReleaseCapture sends WM_CAPTURECHANGED before it returns, so held_ is false and
                // the button drawn up before the click runs. The click comes last: its handler may
                // do anything, and no member is touched after it.
                const bool inside = Inside(hwnd, lParam);
                ReleaseCapture(); // ends the press through WM_CAPTURECHANGED
                if (inside)
                    events_.Clicked();
            }
            return 0;
        // Also comes when something else ends the capture, as NativeShowBox does; the press is
        // then over without a click.
        case WM_CAPTURECHANGED:
            if (held_) {
                held_ = false;
                SendMessageW(hwnd, BM_SETSTATE, FALSE, 0);
            }
            return 0;
        case WM_SETFOCUS:
            HandFocusBack(hwnd, wParam);
            return 0;
        // Swallowed, since the system's button would let the space bar press it.
        case WM_KEYDOWN:
        case WM_KEYUP:
        case WM_CHAR:
            return 0;
        }
        return SystemDefault(msg, wParam, lParam);
    }

    // The coordinates are signed: under capture, one pixel left of the button is -1, not 65535.
    // PtInRect leaves out the right and bottom edges, so at a width of 80, x = 79 is inside and 80
    // is not.
    static bool Inside(HWND hwnd, LPARAM lParam) {
        RECT r;
        GetClientRect(hwnd, &r);
        const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        return PtInRect(&r, p);
    }

    TButtonEvents& events_;
    // True from the press until the capture is lost, however that happens.
    bool held_ = false;
};

// ---------------------------------------------------------------- image

class Win32Image : public Win32Native<TNativeControl> {
public:
    // Of the layer's own class, so ClassProc calls Handle directly and no subclass is needed.
    // RegisterLayerClasses must have run before the window is made; the application's constructor
    // sees to that.
    explicit Win32Image(TImageEvents& events)
        : Win32Native(ImageWindowClass(), 0), events_(events) {}

private:
    LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam) override {
        switch (msg) {
        case WM_ERASEBKGND:
            return 1; // the paint covers every pixel
        case WM_PAINT:
            Paint();
            return 0;
        // The class is registered without CS_DBLCLKS, so the second press of a quick pair arrives
        // here as a plain press.
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN: {
            SetCapture(hwnd); // moves outside the control still arrive while a button is held
            const TMouseButton button = msg == WM_RBUTTONDOWN   ? TMouseButton::mbRight
                                        : msg == WM_MBUTTONDOWN ? TMouseButton::mbMiddle
                                                                : TMouseButton::mbLeft;
            events_.MouseDown(button, ShiftOf(wParam), GET_X_LPARAM(lParam),
                              GET_Y_LPARAM(lParam));
            return 0;
        }
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
        case WM_MBUTTONUP:
            // wParam holds the buttons still down. With left and right held, releasing the left
            // one leaves MK_RBUTTON set and the capture stays; only the last release ends it.
            if (!(wParam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) && GetCapture() == hwnd)
                ReleaseCapture();
            return 0;
        case WM_MOUSEMOVE:
            events_.MouseMove(ShiftOf(wParam), GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
            return 0;
        }
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }

    // Shift, Ctrl and the buttons come with the message itself; mouse messages carry no flag for
    // Alt, so that one is asked for.
    static TShiftState ShiftOf(WPARAM wParam) {
        TShiftState shift;
        if (wParam & MK_SHIFT)
            shift << ssShift;
        if (wParam & MK_CONTROL)
            shift << ssCtrl;
        if (GetKeyState(VK_MENU) < 0)
            shift << ssAlt;
        if (wParam & MK_LBUTTON)
            shift << ssLeft;
        if (wParam & MK_RBUTTON)
            shift << ssRight;
        if (wParam & MK_MBUTTON)
            shift << ssMiddle;
        return shift;
    }

    // Draws the picture from the top left corner and fills the rest. BeginPaint and EndPaint run
    // even without a picture: they validate the area, and WM_PAINT would otherwise keep coming.
    void Paint() {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT client;
        GetClientRect(hwnd, &client);
        const TBitmap* bitmap = events_.Picture();
        // Left at 0 without a picture, which makes the right-hand strip below cover the whole
        // control.
        int shownWidth = 0, shownHeight = 0;
        if (bitmap && DibOf(*bitmap)) {
            HDC source = CreateCompatibleDC(dc);
            HGDIOBJ old = SelectObject(source, DibOf(*bitmap));
            const int scale = events_.PictureScale();
            // Cut to the control: a picture 300 wide at scale 2 gives 600, but 500 in a control
            // 500 wide.
            shownWidth = std::min<int>(bitmap->Width() * scale, client.right);
            shownHeight = std::min<int>(bitmap->Height() * scale, client.bottom);
            if (scale == 1) {
                BitBlt(dc, 0, 0, shownWidth, shownHeight, source, 0, 0, SRCCOPY);
            } else {
                // Enlarged by repeating pixels: every pixel a block of one
                // colour, never a blend of its neighbours.
                const int oldMode = SetStretchBltMode(dc, COLORONCOLOR);
                // Given the full enlarged size, not the cut one, which would change the factor;
                // the device context clips what sticks out.
                StretchBlt(dc, 0, 0, bitmap->Width() * scale, bitmap->Height() * scale, source,
                           0, 0, bitmap->Width(), bitmap->Height(), SRCCOPY);
                SetStretchBltMode(dc, oldMode);
            }
            // The bitmap must leave this context before the context is deleted; it can be selected
            // into only one at a time.
            SelectObject(source, old);
            DeleteDC(source);
        }
        // What the picture does not cover shows the face colour.
        HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);
        // The two strips do not overlap. For a 60 by 50 picture in a 100 by 80 control, the right
        // one spans x 60 to 100 at full height, the lower one x 0 to 60 and y 50 to 80.
        const RECT right{shownWidth, 0, client.right, client.bottom};
        const RECT below{0, shownHeight, shownWidth, client.bottom};
        if (right.left < right.right)
            FillRect(dc, &right, face);
        if (below.top < below.bottom)
            FillRect(dc, &below, face);
        EndPaint(hwnd, &ps);
    }

    TImageEvents& events_;
};

} // namespace

std::unique_ptr<TNativeControl> MakeNativeGroupBox() {
    return std::make_unique<Win32GroupBox>();
}

// The image events are held by reference and must outlive the control returned.
std::unique_ptr<TNativeControl> MakeNativeImage(TImageEvents& image) {
    return std::make_unique<Win32Image>(image);
}

std::unique_ptr<TNativeControl> MakeNativeButton(TButtonEvents& button) {
    return std::make_unique<Win32Button>(button);
}
