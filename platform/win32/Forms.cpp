// Forms: top-level windows with a fixed client area.
#include "platform/win32/Win32Native.h"

#include <deque>

#include "platform/win32/WideText.h"

namespace {

// Posted to a form whose paint failed: a modal box cannot open inside a paint.
constexpr UINT kShowPaintError = WM_APP + 1;

constexpr DWORD kSizeableStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
// System menu and minimise only: Windows shows the maximise button disabled.
constexpr DWORD kSingleStyle =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;

} // namespace

class TForm::Window : public TControl::Native {
public:
    explicit Window(TForm* form) : Native(FormWindowClass(), kSizeableStyle), form_(form) {}
    ~Window() override {
        if (ownIcon_)
            DestroyIcon(ownIcon_);
    }

    LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam) override;

    // The outer size for the client size kept in width and height.
    void ApplyClientSize() {
        RECT r{0, 0, width, height};
        AdjustWindowRectEx(&r, style, FALSE, exStyle);
        SetWindowPos(hwnd, nullptr, 0, 0, r.right - r.left, r.bottom - r.top,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }

    void SetIcons(HICON big, HICON small, HICON own) {
        SendMessageW(hwnd, WM_SETICON, ICON_BIG, LPARAM(big));
        SendMessageW(hwnd, WM_SETICON, ICON_SMALL, LPARAM(small));
        if (ownIcon_)
            DestroyIcon(ownIcon_);
        ownIcon_ = own;
    }

    int colour = COLOR_WINDOW;

private:
    void Paint();

    TForm* form_;
    HICON ownIcon_ = nullptr;
    std::deque<Exception> paintErrors_;
};

LRESULT CALLBACK FormWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, LONG_PTR(create->lpCreateParams));
        reinterpret_cast<TControl::Native*>(create->lpCreateParams)->hwnd = hwnd;
    }
    auto* native = reinterpret_cast<TControl::Native*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!native)
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    if (msg == WM_NCDESTROY) {
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        native->hwnd = nullptr;
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
    LRESULT result = 0;
    try {
        result = native->Handle(msg, wParam, lParam);
    } catch (...) {
        CallHandler([] { throw; });
    }
    return result;
}

void TForm::Window::Paint() {
    PAINTSTRUCT ps;
    BeginPaint(hwnd, &ps);
    if (form_->OnPaint) {
        form_->painting_ = true;
        try {
            form_->OnPaint(form_);
        } catch (...) {
            paintErrors_.push_back(CurrentException());
            PostMessageW(hwnd, kShowPaintError, 0, 0);
        }
        form_->painting_ = false;
    }
    EndPaint(hwnd, &ps);
}

LRESULT TForm::Window::Handle(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_ERASEBKGND: {
        RECT r;
        GetClientRect(hwnd, &r);
        FillRect(HDC(wParam), &r, GetSysColorBrush(colour));
        return 1;
    }
    case WM_PAINT:
        Paint();
        return 0;
    case kShowPaintError:
        while (!paintErrors_.empty()) {
            const Exception error = paintErrors_.front();
            paintErrors_.pop_front();
            if (Application)
                Application->ShowException(error);
        }
        return 0;
    case WM_ACTIVATE:
        // The focus goes back to the control that had it, not to the form.
        if (LOWORD(wParam) != WA_INACTIVE && !HIWORD(wParam) && form_->ActiveControl &&
            WindowOf(form_->ActiveControl)) {
            form_->ActiveControl->SetFocus();
            return 0;
        }
        break;
    case WM_SETFOCUS:
        if (form_->ActiveControl && WindowOf(form_->ActiveControl)) {
            form_->ActiveControl->SetFocus();
            return 0;
        }
        break;
    case WM_COMMAND:
        if (lParam)
            return SendMessageW(HWND(lParam), kReflectedBase + WM_COMMAND, wParam, lParam);
        break;
    case WM_DRAWITEM:
        if (auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
            item && item->CtlType != ODT_MENU)
            return SendMessageW(item->hwndItem, kReflectedBase + WM_DRAWITEM, wParam, lParam);
        break;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
        SetBkColor(HDC(wParam), GetSysColor(colour));
        return LRESULT(GetSysColorBrush(colour));
    case WM_SIZE:
        if (wParam != SIZE_MINIMIZED) {
            width = LOWORD(lParam);
            height = HIWORD(lParam);
        }
        break;
    case WM_DESTROY:
        if (Application && Application->MainForm() == form_)
            PostQuitMessage(0);
        break;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

TForm::TForm(TComponent* Owner) : TWinControl(Owner, std::make_unique<Window>(this)) {
    RegisterLayerClasses();
    Window& window = static_cast<Window&>(Toolkit());
    window.className = FormWindowClass();
    CreateWindowExW(window.exStyle, window.className, L"", window.style, CW_USEDEFAULT,
                    CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                    LayerInstance(), &window);
    if (!window.hwnd)
        throw EOutOfResources("Error creating window");
    RECT client;
    GetClientRect(window.hwnd, &client);
    window.width = client.right;
    window.height = client.bottom;
}

// The window goes while the form still is: its last messages may read it.
TForm::~TForm() {
    DestroyComponents();
    if (HWND w = WindowOf(this))
        DestroyWindow(w);
}

AnsiString TForm::Caption() const {
    HWND w = WindowOf(this);
    if (!w)
        return Toolkit().text.empty() ? AnsiString() : Utf8FromWide(Toolkit().text);
    std::wstring text(size_t(GetWindowTextLengthW(w)) + 1, L'\0');
    text.resize(size_t(GetWindowTextW(w, text.data(), int(text.size()))));
    return Utf8FromWide(text);
}

void TForm::SetCaption(const AnsiString& caption) {
    Toolkit().text = WideFromUtf8(caption);
    if (HWND w = WindowOf(this))
        SetWindowTextW(w, Toolkit().text.c_str());
}

int TForm::ClientWidth() const {
    return Toolkit().width;
}
int TForm::ClientHeight() const {
    return Toolkit().height;
}

void TForm::SetClientSize(int width, int height) {
    auto& window = static_cast<Window&>(Toolkit());
    window.width = width;
    window.height = height;
    if (window.hwnd)
        window.ApplyClientSize();
}

void TForm::SetBorder(TBorderStyle style) {
    auto& window = static_cast<Window&>(Toolkit());
    window.style = style == TBorderStyle::bsSingle ? kSingleStyle : kSizeableStyle;
    if (!window.hwnd)
        return;
    const bool shown = IsWindowVisible(window.hwnd);
    SetWindowLongPtrW(window.hwnd, GWL_STYLE, LONG_PTR(window.style | (shown ? WS_VISIBLE : 0)));
    SetWindowPos(window.hwnd, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    window.ApplyClientSize();
}

namespace {

// An icon of the picture, for a program without an icon of its own.
HICON IconOf(const TBitmap& picture) {
    if (!DibOf(picture))
        return nullptr;
    std::vector<BYTE> mask(size_t((picture.Width() + 15) / 16 * 2) * size_t(picture.Height()), 0);
    HBITMAP maskBitmap = CreateBitmap(picture.Width(), picture.Height(), 1, 1, mask.data());
    ICONINFO info{TRUE, 0, 0, maskBitmap, DibOf(picture)};
    HICON icon = CreateIconIndirect(&info);
    DeleteObject(maskBitmap);
    return icon;
}

} // namespace

// The program's own icon resource has the picture at every size the system
// asks for; the picture itself stands in when there is none.
void TForm::SetIcon(const TBitmap& icon) {
    auto& window = static_cast<Window&>(Toolkit());
    if (!window.hwnd)
        return;
    HICON big = LoadProgramIcon(false), small = LoadProgramIcon(true);
    if (big && small) {
        window.SetIcons(big, small, nullptr);
        return;
    }
    HICON own = IconOf(icon);
    window.SetIcons(own, own, own);
}

void TForm::SetColorButtonFace() {
    auto& window = static_cast<Window&>(Toolkit());
    window.colour = COLOR_BTNFACE;
    if (window.hwnd)
        InvalidateRect(window.hwnd, nullptr, TRUE);
}

void TForm::Show() {
    HWND w = WindowOf(this);
    if (!w)
        return;
    if (Position == TPosition::poDesktopCenter) {
        RECT area{}, frame{};
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
        GetWindowRect(w, &frame);
        const int x = area.left + (area.right - area.left - (frame.right - frame.left)) / 2;
        const int y = area.top + (area.bottom - area.top - (frame.bottom - frame.top)) / 2;
        SetWindowPos(w, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    ShowWindow(w, SW_SHOWNORMAL);
    UpdateWindow(w);
    RestoreFocus();
}

void TForm::Close() {
    if (HWND w = WindowOf(this))
        PostMessageW(w, WM_CLOSE, 0, 0);
}

void TForm::RestoreFocus() {
    HWND w = WindowOf(this);
    if (!w || !IsWindowVisible(w))
        return;
    if (GetActiveWindow() != w)
        SetActiveWindow(w);
    if (ActiveControl && !ActiveControl->Focused())
        ActiveControl->SetFocus();
}

void TForm::DoCreate() {
    if (OnCreate)
        OnCreate(this);
}
