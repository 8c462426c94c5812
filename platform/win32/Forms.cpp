// Forms: top-level windows with a fixed client area.
#include "platform/win32/Win32Native.h"

#include <deque>
#include <functional>

namespace {

// Posted to a window that has work to run once the message it handles is done.
constexpr UINT kRunLater = WM_APP + 1;

constexpr DWORD kSizeableStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
// System menu and minimise only: Windows shows the maximise button disabled.
constexpr DWORD kSingleStyle =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;

// An icon of the picture, for a program without an icon of its own.
HICON IconOf(const TBitmap& picture) {
    if (!DibOf(picture))
        return nullptr;
    // Rows of a one-bit mask are padded to 16 bits: a picture 17 pixels wide takes (17 + 15) / 16
    // * 2 = 4 bytes a row. With every mask bit 0 the icon has no transparent pixels.
    std::vector<BYTE> mask(size_t((picture.Width() + 15) / 16 * 2) * size_t(picture.Height()), 0);
    HBITMAP maskBitmap = CreateBitmap(picture.Width(), picture.Height(), 1, 1, mask.data());
    ICONINFO info{TRUE, 0, 0, maskBitmap, DibOf(picture)};
    HICON icon = CreateIconIndirect(&info);
    // CreateIconIndirect copies both bitmaps, so the mask can go at once and the picture keeps its
    // DIB.
    DeleteObject(maskBitmap);
    return icon;
}

class Win32Window : public Win32Native<TNativeWindow> {
public:
    explicit Win32Window(TFormEvents& events)
        : Win32Native(FormWindowClass(), kSizeableStyle), events_(events) {
        // The result is not assigned: hwnd is set while this call runs. The cast decides which
        // base the void pointer leads to, so whoever reads it back must cast to Win32Control as
        // well.
        CreateWindowExW(exStyle, className, L"", style, CW_USEDEFAULT, CW_USEDEFAULT,
                        CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, LayerInstance(),
                        static_cast<Win32Control*>(this));
        if (!hwnd)
            throw EOutOfResources("Error creating window");
        RECT client;
        GetClientRect(hwnd, &client);
        clientWidth_ = client.right;
        clientHeight_ = client.bottom;
    }
    // Icons from LoadProgramIcon never get into ownIcon_, so only one made from a picture is
    // destroyed here.
    ~Win32Window() override {
        if (ownIcon_)
            DestroyIcon(ownIcon_);
    }

    int ClientWidth() const override { return clientWidth_; }
    int ClientHeight() const override { return clientHeight_; }

    void SetClientSize(int w, int h) override {
        clientWidth_ = w;
        clientHeight_ = h;
        if (hwnd)
            ApplyClientSize();
    }

    void SetBorder(TBorderStyle border) override {
        style = border == TBorderStyle::bsSingle ? kSingleStyle : kSizeableStyle;
        if (!hwnd)
            return;
        const bool shown = IsWindowVisible(hwnd);
        // This replaces the whole style, so WS_VISIBLE has to be put back for a window on show.
        // Windows applies the new frame only with SWP_FRAMECHANGED below.
        SetWindowLongPtrW(hwnd, GWL_STYLE, LONG_PTR(style | (shown ? WS_VISIBLE : 0)));
        SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
        ApplyClientSize();
    }

    // The program's own icon resource has the picture at every size the
    // system asks for; the picture itself stands in when there is none.
    void SetIcon(const TBitmap& icon) override {
        if (!hwnd)
            return;
        HICON big = LoadProgramIcon(false), small = LoadProgramIcon(true);
        if (big && small) {
            SetIcons(big, small, nullptr);
            return;
        }
        // One handle serves both sizes and is handed over as the owned icon too. It is null for a
        // picture without a DIB, which leaves the window with no icon set.
        HICON own = IconOf(icon);
        SetIcons(own, own, own);
    }

    void SetColorButtonFace() override {
        colour_ = COLOR_BTNFACE;
        if (hwnd)
            InvalidateRect(hwnd, nullptr, TRUE);
    }

    void Show(bool centred) override {
        if (!hwnd)
            return;
        if (centred) {
            RECT area{}, frame{};
            SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
            GetWindowRect(hwnd, &frame);
            // The work area leaves out the taskbar and need not start at 0: for an area from 60 to
            // 1920 and a frame 800 wide, x is 60 + (1860 - 800) / 2 = 590.
            const int x = area.left + (area.right - area.left - (frame.right - frame.left)) / 2;
            const int y = area.top + (area.bottom - area.top - (frame.bottom - frame.top)) / 2;
            SetWindowPos(hwnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        ShowWindow(hwnd, SW_SHOWNORMAL);
        UpdateWindow(hwnd);
    }

    bool Shown() const override { return hwnd && IsWindowVisible(hwnd); }

    void Close() override {
        // Posted, not sent, so a handler that calls Close runs to its end before the window sees
        // the message.
        if (hwnd)
            PostMessageW(hwnd, WM_CLOSE, 0, 0);
    }

    void Activate() override {
        if (hwnd && GetActiveWindow() != hwnd)
            SetActiveWindow(hwnd);
    }

    void Later(std::function<void()> work) override {
        if (!hwnd)
            return;
        later_.push_back(std::move(work));
        PostMessageW(hwnd, kRunLater, 0, 0);
    }

private:
    LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam) override;

    // The outer size for the client size asked for.
    void ApplyClientSize() {
        // The rectangle grows outwards from 0, 0: with borders of 8 pixels a client width of 300
        // becomes -8 to 308, so the outer width is 316, not r.right.
        RECT r{0, 0, clientWidth_, clientHeight_};
        AdjustWindowRectEx(&r, style, FALSE, exStyle);
        SetWindowPos(hwnd, nullptr, 0, 0, r.right - r.left, r.bottom - r.top,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }

    void SetIcons(HICON big, HICON small, HICON own) {
        // The new icons go in before the old one is destroyed, so the window never refers to a
        // destroyed handle.
        SendMessageW(hwnd, WM_SETICON, ICON_BIG, LPARAM(big));
        SendMessageW(hwnd, WM_SETICON, ICON_SMALL, LPARAM(small));
        if (ownIcon_)
            DestroyIcon(ownIcon_);
        ownIcon_ = own;
    }

    void Paint() {
        PAINTSTRUCT ps;
        // BeginPaint marks the area as painted; without it Windows would keep sending WM_PAINT.
        BeginPaint(hwnd, &ps);
        events_.Paint();
        EndPaint(hwnd, &ps);
    }

    TFormEvents& events_;
    // A system colour index, not an RGB value: it is looked up at each erase.
    int colour_ = COLOR_WINDOW;
    int clientWidth_ = 0, clientHeight_ = 0;
    HICON ownIcon_ = nullptr;
    std::deque<std::function<void()>> later_;
};

LRESULT Win32Window::Handle(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_ERASEBKGND: {
        RECT r;
        GetClientRect(hwnd, &r);
        FillRect(HDC(wParam), &r, GetSysColorBrush(colour_));
        return 1;
    }
    case WM_PAINT:
        Paint();
        return 0;
    case kRunLater:
        // The first message empties the queue, and the messages of other Later calls may find
        // nothing left. Work is taken out before it runs, so it can call Later itself, or handle
        // messages, without being run twice.
        while (!later_.empty()) {
            const std::function<void()> work = std::move(later_.front());
            later_.pop_front();
            work(); // guarded by the form (TForm::Later)
        }
        return 0;
    case WM_ACTIVATE:
        // The focus goes back to the control that had it, not to the form;
        // not while a control's window goes, whose component is going too.
        if (LOWORD(wParam) != WA_INACTIVE && !HIWORD(wParam) && !Destroying() &&
            events_.Activated())
            return 0;
        break;
    case WM_SETFOCUS:
        if (!Destroying() && events_.Activated())
            return 0;
        break;
    case WM_COMMAND:
        // lParam is the control's window; it is 0 for menus and accelerators, which go to the
        // default handling.
        if (lParam)
            return SendMessageW(HWND(lParam), kReflectedBase + WM_COMMAND, wParam, lParam);
        break;
    case WM_DRAWITEM:
        // For a menu, hwndItem holds a menu handle, which cannot be sent a message.
        if (auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
            item && item->CtlType != ODT_MENU)
            return SendMessageW(item->hwndItem, kReflectedBase + WM_DRAWITEM, wParam, lParam);
        break;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
        SetBkColor(HDC(wParam), GetSysColor(colour_));
        return LRESULT(GetSysColorBrush(colour_));
    case WM_SIZE:
        // A minimised window reports a client size of 0 by 0; the last real size is kept instead.
        if (wParam != SIZE_MINIMIZED) {
            clientWidth_ = LOWORD(lParam);
            clientHeight_ = HIWORD(lParam);
        }
        break;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

} // namespace

std::unique_ptr<TNativeWindow> MakeNativeWindow(TFormEvents& form) {
    RegisterLayerClasses();
    return std::make_unique<Win32Window>(form);
}
