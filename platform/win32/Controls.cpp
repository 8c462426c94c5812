#include "platform/win32/Win32Native.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <utility>

#include "platform/win32/WideText.h"

// ---------------------------------------------------------------- keys

TShiftState KeyboardShift() {
    TShiftState shift;
    if (GetKeyState(VK_SHIFT) < 0)
        shift << ssShift;
    if (GetKeyState(VK_CONTROL) < 0)
        shift << ssCtrl;
    if (GetKeyState(VK_MENU) < 0)
        shift << ssAlt;
    return shift;
}

// ---------------------------------------------------------------- TControl

TControl::Native::~Native() {
    StopWaiting();
    for (TControl* child : waiting)
        child->Toolkit().waitingIn = nullptr;
    if (hwnd)
        DestroyWindow(hwnd);
}

void TControl::Native::StopWaiting() {
    if (!waitingIn)
        return;
    auto& list = waitingIn->waiting;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [this](TControl* c) { return &c->Toolkit() == this; }),
               list.end());
    waitingIn = nullptr;
}

void TControl::Native::Make(HWND parent, bool visible) {
    hwnd = CreateWindowExW(exStyle, className, text.c_str(),
                           style | WS_CHILD | WS_CLIPSIBLINGS | (visible ? WS_VISIBLE : 0), left,
                           top, width, height, parent, nullptr, LayerInstance(), this);
    if (!hwnd)
        throw EOutOfResources("Error creating window");
    if (HFONT font = ApplicationFont())
        SendMessageW(hwnd, WM_SETFONT, WPARAM(font), FALSE);
    Made();
    for (TControl* child : std::exchange(waiting, {})) {
        child->Toolkit().waitingIn = nullptr;
        child->Toolkit().Make(hwnd, child->Visible());
    }
}

TControl::TControl(TComponent* Owner, std::unique_ptr<Native> native)
    : TComponent(Owner), native_(std::move(native)) {}

// The window goes with the native object, unless the system destroyed it
// with its parent already.
TControl::~TControl() = default;

void TControl::SetParent(TWinControl* parent) {
    native_->StopWaiting();
    parent_ = parent;
    HWND own = WindowOf(this);
    if (!parent) {
        // A control taken out of its window is hidden until it is placed again.
        if (own)
            ShowWindow(own, SW_HIDE);
        return;
    }
    HWND parentWindow = WindowOf(parent);
    if (!parentWindow) {
        parent->Toolkit().waiting.push_back(this);
        native_->waitingIn = &parent->Toolkit();
        return;
    }
    if (own) {
        ::SetParent(own, parentWindow);
        ShowWindow(own, visible_ ? SW_SHOWNA : SW_HIDE);
    } else {
        native_->Make(parentWindow, visible_);
    }
}

void TControl::SetBounds(int left, int top, int width, int height) {
    Native& n = *native_;
    n.left = left;
    n.top = top;
    n.width = width;
    n.height = height;
    if (n.hwnd)
        SetWindowPos(n.hwnd, nullptr, left, top, width, height,
                     SWP_NOZORDER | SWP_NOACTIVATE);
}

int TControl::Width() const {
    return native_->width;
}
int TControl::Height() const {
    return native_->height;
}

bool TControl::Painting() const {
    return parent_ && parent_->Painting();
}

void TControl::SetVisible(bool visible) {
    visible_ = visible;
    if (parent_ && native_->hwnd)
        ShowWindow(native_->hwnd, visible ? SW_SHOWNA : SW_HIDE);
}

bool TWinControl::Focused() const {
    return WindowOf(this) && GetFocus() == WindowOf(this);
}
void TWinControl::SetFocus() {
    if (HWND own = WindowOf(this))
        ::SetFocus(own);
}

// ---------------------------------------------------------------- TGroupBox

namespace {

// A control that never keeps the focus hands it back where it came from, or
// to its window, which gives it to its active control.
void HandFocusBack(HWND hwnd, WPARAM previous) {
    HWND to = previous ? HWND(previous) : GetAncestor(hwnd, GA_ROOT);
    if (to && to != hwnd)
        ::SetFocus(to);
}

// Forgets the window once the system destroyed it, with its parent or alone.
LRESULT ForgetOnDestroy(TControl::Native& native, HWND hwnd, UINT msg, WPARAM wParam,
                        LPARAM lParam, SUBCLASSPROC proc, UINT_PTR id) {
    RemoveWindowSubclass(hwnd, proc, id);
    native.hwnd = nullptr;
    return DefSubclassProc(hwnd, msg, wParam, lParam);
}

// A frame without a title. It paints its inside itself: the window clips
// its children, so nobody else would.
class GroupNative : public TControl::Native {
public:
    GroupNative() : Native(L"BUTTON", BS_GROUPBOX | WS_CLIPCHILDREN) {}

    void Made() override { SetWindowSubclass(hwnd, Proc, 0, DWORD_PTR(this)); }

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                 DWORD_PTR data) {
        auto* self = reinterpret_cast<GroupNative*>(data);
        switch (msg) {
        case WM_ERASEBKGND: {
            RECT r;
            GetClientRect(hwnd, &r);
            FillRect(HDC(wParam), &r, GetSysColorBrush(COLOR_BTNFACE));
            return 1;
        }
        case WM_SETFOCUS:
            HandFocusBack(hwnd, wParam);
            return 0;
        case WM_NCDESTROY:
            return ForgetOnDestroy(*self, hwnd, msg, wParam, lParam, Proc, id);
        }
        return DefSubclassProc(hwnd, msg, wParam, lParam);
    }
};

} // namespace

TGroupBox::TGroupBox(TComponent* Owner) : TWinControl(Owner, std::make_unique<GroupNative>()) {}

// ---------------------------------------------------------------- TImage

namespace {

class ImageNative : public TControl::Native {
public:
    explicit ImageNative(TImage* image) : Native(ImageWindowClass(), 0), image_(image) {}

    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
        if (msg == WM_NCCREATE) {
            auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
            SetWindowLongPtrW(hwnd, GWLP_USERDATA, LONG_PTR(create->lpCreateParams));
        }
        auto* self = reinterpret_cast<ImageNative*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        if (!self)
            return DefWindowProcW(hwnd, msg, wParam, lParam);
        switch (msg) {
        case WM_ERASEBKGND:
            return 1; // the paint covers every pixel
        case WM_PAINT:
            self->Paint(hwnd);
            return 0;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
            SetCapture(hwnd); // moves outside the control still arrive while a button is held
            self->Down(msg, wParam, lParam);
            return 0;
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
        case WM_MBUTTONUP:
            if (!(wParam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) && GetCapture() == hwnd)
                ReleaseCapture();
            return 0;
        case WM_MOUSEMOVE:
            self->Move(wParam, lParam);
            return 0;
        case WM_NCDESTROY:
            SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
            self->hwnd = nullptr;
            break;
        }
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }

private:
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

    void Paint(HWND window) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        RECT client;
        GetClientRect(window, &client);
        const TBitmap* bitmap = image_->Bitmap();
        int shownWidth = 0, shownHeight = 0;
        if (bitmap && DibOf(*bitmap)) {
            HDC source = CreateCompatibleDC(dc);
            HGDIOBJ old = SelectObject(source, DibOf(*bitmap));
            shownWidth = std::min<int>(bitmap->Width(), client.right);
            shownHeight = std::min<int>(bitmap->Height(), client.bottom);
            BitBlt(dc, 0, 0, shownWidth, shownHeight, source, 0, 0, SRCCOPY);
            SelectObject(source, old);
            DeleteDC(source);
        }
        // What the picture does not cover shows the face colour.
        HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);
        const RECT right{shownWidth, 0, client.right, client.bottom};
        const RECT below{0, shownHeight, shownWidth, client.bottom};
        if (right.left < right.right)
            FillRect(dc, &right, face);
        if (below.top < below.bottom)
            FillRect(dc, &below, face);
        EndPaint(window, &ps);
    }

    void Down(UINT msg, WPARAM wParam, LPARAM lParam) {
        if (!image_->OnMouseDown)
            return;
        const TMouseButton button = msg == WM_RBUTTONDOWN   ? mbRight
                                    : msg == WM_MBUTTONDOWN ? mbMiddle
                                                            : mbLeft;
        const TShiftState shift = ShiftOf(wParam);
        const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
        CallHandler([&] { image_->OnMouseDown(image_, button, shift, x, y); });
    }

    void Move(WPARAM wParam, LPARAM lParam) {
        if (!image_->OnMouseMove)
            return;
        const TShiftState shift = ShiftOf(wParam);
        const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
        CallHandler([&] { image_->OnMouseMove(image_, shift, x, y); });
    }

    TImage* image_;
};

} // namespace

LRESULT CALLBACK ImageWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return ImageNative::Proc(hwnd, msg, wParam, lParam);
}

TImage::TImage(TComponent* Owner) : TControl(Owner, std::make_unique<ImageNative>(this)) {}
TImage::~TImage() = default;

void TImage::SetBitmap(std::unique_ptr<TBitmap> bitmap) {
    bitmap_ = std::move(bitmap);
    if (AutoSize && bitmap_) {
        Native& n = Toolkit();
        SetBounds(n.left, n.top, bitmap_->Width(), bitmap_->Height());
    }
    if (HWND own = WindowOf(this))
        InvalidateRect(own, nullptr, FALSE);
}

void TImage::Repaint() {
    HWND own = WindowOf(this);
    if (!own)
        return;
    InvalidateRect(own, nullptr, FALSE);
    // Inside the window's own paint the control is painted in the same pass.
    if (!Painting())
        UpdateWindow(own);
}

// ---------------------------------------------------------------- TSpeedButton

namespace {

// The system's push button, worked by the mouse alone: it never takes the
// focus, shows itself pressed while the left button is held on it, and
// clicks when the button is released over it.
class ButtonNative : public TControl::Native {
public:
    explicit ButtonNative(TSpeedButton* button)
        : Native(L"BUTTON", BS_PUSHBUTTON), button_(button) {}

    void Made() override { SetWindowSubclass(hwnd, Proc, 0, DWORD_PTR(this)); }

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                 DWORD_PTR data) {
        auto* self = reinterpret_cast<ButtonNative*>(data);
        switch (msg) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            SetCapture(hwnd);
            self->held_ = true;
            SendMessageW(hwnd, BM_SETSTATE, TRUE, 0);
            return 0;
        case WM_MOUSEMOVE:
            if (self->held_)
                SendMessageW(hwnd, BM_SETSTATE, Inside(hwnd, lParam), 0);
            return DefSubclassProc(hwnd, msg, wParam, lParam); // hot tracking
        case WM_LBUTTONUP:
            if (self->held_) {
                const bool inside = Inside(hwnd, lParam);
                ReleaseCapture(); // ends the press through WM_CAPTURECHANGED
                if (inside)
                    self->button_->Click();
            }
            return 0;
        case WM_CAPTURECHANGED:
            if (self->held_) {
                self->held_ = false;
                SendMessageW(hwnd, BM_SETSTATE, FALSE, 0);
            }
            return 0;
        case WM_SETFOCUS:
            HandFocusBack(hwnd, wParam);
            return 0;
        case WM_KEYDOWN:
        case WM_KEYUP:
        case WM_CHAR:
            return 0;
        case WM_NCDESTROY:
            return ForgetOnDestroy(*self, hwnd, msg, wParam, lParam, Proc, id);
        }
        return DefSubclassProc(hwnd, msg, wParam, lParam);
    }

    static bool Inside(HWND hwnd, LPARAM lParam) {
        RECT r;
        GetClientRect(hwnd, &r);
        const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        return PtInRect(&r, p);
    }

    TSpeedButton* button_;
    bool held_ = false;
};

} // namespace

TSpeedButton::TSpeedButton(TComponent* Owner)
    : TControl(Owner, std::make_unique<ButtonNative>(this)) {}

AnsiString TSpeedButton::Caption() const {
    const std::wstring& text = Toolkit().text;
    return Utf8FromWide(text);
}

void TSpeedButton::SetCaption(const AnsiString& caption) {
    Toolkit().text = WideFromUtf8(caption);
    if (HWND own = WindowOf(this))
        SetWindowTextW(own, Toolkit().text.c_str());
}

void TSpeedButton::Click() {
    if (OnClick)
        CallHandler([this] { OnClick(this); });
}
