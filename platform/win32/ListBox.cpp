// The list control: a no-data, owner-drawn list box. The lines live in the
// item store only; the list box knows their count and draws each row from
// its list box's events when it shows it, the list box's current row
// highlighted. The keys, typed characters and the mouse go to the list box's
// rules: the system list box never moves its selection itself.
#include "platform/win32/Win32Native.h"
#include "platform/win32/ListAccessible.h"
#include "platform/win32/WideText.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <array>

namespace {

class Win32List : public Win32Native<TNativeList>, public TListRowsShown {
public:
    explicit Win32List(TListEvents& events)
        : Win32Native(L"LISTBOX",
                      LBS_NODATA | LBS_OWNERDRAWFIXED | LBS_NOINTEGRALHEIGHT | LBS_NOTIFY |
                          WS_VSCROLL | WS_TABSTOP,
                      WS_EX_CLIENTEDGE),
          events_(events) {}

    void SetRowHeight(int rowHeight) override {
        if (!hwnd)
            return;
        SendMessageW(hwnd, LB_SETITEMHEIGHT, 0, rowHeight);
        InvalidateRect(hwnd, nullptr, TRUE);
    }

    // A page key goes as far as the system's list boxes take it: to the
    // other end of the page, one row less than the page holds, so the line
    // that was current stays in view.
    int PageRows() const override { return std::max(1, RowsInView() - 1); }

    int RowsInView() const override {
        int shown = height;
        if (RECT r; hwnd && GetClientRect(hwnd, &r))
            shown = r.bottom;
        return std::max(1, shown / RowHeight());
    }

    int TopRow() const override {
        return hwnd ? int(std::max<LRESULT>(SendMessageW(hwnd, LB_GETTOPINDEX, 0, 0), 0)) : 0;
    }

    void Inserted(int row) noexcept override { ChangeCount(LB_INSERTSTRING, row); }
    void Removed(int row) noexcept override { ChangeCount(LB_DELETESTRING, row); }

    // Nothing reaches the list box while the store's batch runs: it is told
    // once, at the end (turning its drawing off and on would cost as much
    // as the whole batch at a million rows).
    void ResetBegins() noexcept override {}
    void ResetEnded() noexcept override {
        if (!hwnd)
            return;
        SetCount(true);
        InvalidateRect(hwnd, nullptr, TRUE);
    }

    void RowChanged(int row) noexcept override { InvalidateRow(row); }

    // One byte, one character, as the system reads 8-bit text.
    std::wstring RowShown(int row) const override {
        if (row < 0 || row >= events_.RowCount())
            return {};
        return WideFromLine(events_.RowText(row));
    }

    // The system's selection follows the list box's current row, for its
    // focus rectangle and its scrolling; the rows are drawn from the list
    // box, so the row that was current is drawn again too.
    void CurrentChanged(int k, bool reveal) noexcept override {
        if (!hwnd)
            return;
        const TellReadersCurrentChanged told(hwnd, k);
        InvalidateRow(shownCurrent_);
        shownCurrent_ = k;
        InvalidateRow(k);
        if (!reveal && SendMessageW(hwnd, LB_GETCURSEL, 0, 0) == k)
            return;
        const LRESULT top = SendMessageW(hwnd, LB_GETTOPINDEX, 0, 0);
        SendMessageW(hwnd, LB_SETCURSEL, WPARAM(k), 0);
        if (!reveal && SendMessageW(hwnd, LB_GETTOPINDEX, 0, 0) != top)
            SendMessageW(hwnd, LB_SETTOPINDEX, WPARAM(top), 0);
    }

private:
    void Made() override {
        Subclass();
        SendMessageW(hwnd, LB_SETITEMHEIGHT, 0, RowHeight());
        SetCount(false);
        CurrentChanged(events_.CurrentRow(), true);
    }

    int RowHeight() const { return std::max(events_.RowHeight(), 1); }

    void InvalidateRow(int row) noexcept {
        RECT r;
        if (hwnd && row >= 0 &&
            SendMessageW(hwnd, LB_GETITEMRECT, WPARAM(row), LPARAM(&r)) != LB_ERR)
            InvalidateRect(hwnd, &r, FALSE);
    }

    // The list box's count made the store's; the rows in view stay in view.
    void SetCount(bool keepTop) {
        if (!hwnd)
            return;
        const int count = events_.RowCount();
        // Told its own count again, the list box would still update its
        // scroll bar, which costs more than the rest of a reset.
        if (SendMessageW(hwnd, LB_GETCOUNT, 0, 0) == count)
            return;
        const LRESULT top = SendMessageW(hwnd, LB_GETTOPINDEX, 0, 0);
        SendMessageW(hwnd, LB_SETCOUNT, WPARAM(count), 0);
        if (keepTop && top > 0 && top < count)
            SendMessageW(hwnd, LB_SETTOPINDEX, WPARAM(top), 0);
    }

    // One row in or out; the whole count anew when the list box refuses.
    void ChangeCount(UINT msg, int row) {
        if (!hwnd)
            return;
        const LRESULT r = SendMessageW(hwnd, msg, WPARAM(row), 0);
        if (r < 0)
            SetCount(true);
    }

    LRESULT Subclassed(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (const LRESULT reader = AnswerReaders(*this, msg, wParam, lParam))
            return reader;
        switch (msg) {
        case kReflectedBase + WM_DRAWITEM:
            Draw(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
            return TRUE;
        case kReflectedBase + WM_COMMAND:
            return 0; // the selection moves only when the list box says so
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            // A key the list box's rules used is done with: the system list
            // box must not move its selection too. Of the others only the
            // system keys (Alt+F4, Alt+Space, F10) reach the window.
            if (events_.KeyDown(TKey(wParam), KeyboardShift()) ||
                (GetKeyState(VK_MENU) >= 0 && wParam != VK_F10))
                return 0;
            break;
        case WM_CHAR:
            Typed(wchar_t(wParam));
            return 0;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            // The list takes the mouse until the button comes up, so a drag
            // past its edges goes on.
            ::SetFocus(hwnd);
            SetCapture(hwnd);
            events_.PointerPressed(TMouseButton::mbLeft, RowAt(GET_Y_LPARAM(lParam)));
            return 0;
        case WM_RBUTTONDOWN:
        case WM_RBUTTONDBLCLK:
            events_.PointerPressed(TMouseButton::mbRight, RowAt(GET_Y_LPARAM(lParam)));
            return 0;
        case WM_MBUTTONDOWN:
        case WM_MBUTTONDBLCLK:
            events_.PointerPressed(TMouseButton::mbMiddle, RowAt(GET_Y_LPARAM(lParam)));
            return 0;
        case WM_MOUSEMOVE: {
            const int y = GET_Y_LPARAM(lParam);
            RECT r{};
            GetClientRect(hwnd, &r);
            const int edge = y < 0 ? -1 : y >= r.bottom ? 1 : 0;
            events_.PointerMoved(edge ? -1 : RowAt(y), edge, wParam & MK_LBUTTON);
            return 0;
        }
        case WM_LBUTTONUP:
            if (GetCapture() == hwnd)
                ReleaseCapture();
            events_.PointerReleased(TMouseButton::mbLeft);
            return 0;
        case WM_RBUTTONUP:
            events_.PointerReleased(TMouseButton::mbRight);
            return 0;
        case WM_MBUTTONUP:
            events_.PointerReleased(TMouseButton::mbMiddle);
            return 0;
        case WM_CAPTURECHANGED:
            // Another window took the mouse: the drag is over.
            if (HWND(lParam) != hwnd)
                events_.PointerReleased(TMouseButton::mbLeft);
            return 0;
        case WM_VSCROLL:
            // The thumb's position in the message has 16 bits; the scroll
            // bar's own has 32, which a list of a million lines needs.
            if (LOWORD(wParam) == SB_THUMBTRACK || LOWORD(wParam) == SB_THUMBPOSITION) {
                SCROLLINFO info{sizeof(info), SIF_TRACKPOS, 0, 0, 0, 0, 0};
                if (GetScrollInfo(hwnd, SB_VERT, &info)) {
                    SendMessageW(hwnd, LB_SETTOPINDEX, WPARAM(info.nTrackPos), 0);
                    return 0;
                }
            }
            break;
        case WM_ERASEBKGND:
            EraseBelowRows(HDC(wParam));
            return 1;
        }
        return SystemDefault(msg, wParam, lParam);
    }

    // The list's text is 8-bit: a typed character is the byte the system's
    // reading has for it, and one it has none for searches nothing.
    void Typed(wchar_t typed) {
        const int byte = LineByteOf(char16_t(typed));
        if (byte >= 0)
            events_.Typed(static_cast<unsigned char>(byte), KeyboardShift(),
                          uint32_t(GetMessageTime()));
    }

    // The row at a height in the window, or -1 below the last row.
    int RowAt(int y) const {
        const LRESULT top = SendMessageW(hwnd, LB_GETTOPINDEX, 0, 0);
        if (y < 0 || top < 0)
            return -1;
        const long long row = top + y / RowHeight();
        return row < events_.RowCount() ? int(row) : -1;
    }

    // The rows paint every pixel they cover; only the rest is erased.
    void EraseBelowRows(HDC dc) const {
        RECT r;
        GetClientRect(hwnd, &r);
        const LRESULT top = SendMessageW(hwnd, LB_GETTOPINDEX, 0, 0);
        const long long rows = events_.RowCount() - std::max<LRESULT>(top, 0);
        const long long below = rows * RowHeight();
        if (below >= r.bottom)
            return;
        r.top = LONG(std::max<long long>(below, 0));
        FillRect(dc, &r, GetSysColorBrush(COLOR_WINDOW));
    }

    void Draw(const DRAWITEMSTRUCT& d) const {
        const bool focusRect = (d.itemState & ODS_FOCUS) && !(d.itemState & ODS_NOFOCUSRECT);
        if (d.itemAction == ODA_FOCUS || int(d.itemID) < 0 ||
            int(d.itemID) >= events_.RowCount()) {
            // Only the focus changed, or there is no row to draw.
            if (focusRect || d.itemAction == ODA_FOCUS)
                DrawFocusRect(d.hDC, &d.rcItem);
            return;
        }
        const bool selected = int(d.itemID) == events_.CurrentRow();
        SetBkColor(d.hDC, GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
        SetTextColor(d.hDC, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        HGDIOBJ oldFont = nullptr;
        if (HFONT font = ApplicationFont())
            oldFont = SelectObject(d.hDC, font);
        TEXTMETRICW metrics{};
        GetTextMetricsW(d.hDC, &metrics);
        const int y = d.rcItem.top + (d.rcItem.bottom - d.rcItem.top - metrics.tmHeight) / 2;
        // Two design pixels in from the left, at the window's scale.
        const std::wstring row = RowShown(int(d.itemID));
        ExtTextOutW(d.hDC, d.rcItem.left + 2 * NativeScaleFactor(), y, ETO_OPAQUE | ETO_CLIPPED,
                    &d.rcItem, row.data(), UINT(row.size()), nullptr);
        if (oldFont)
            SelectObject(d.hDC, oldFont);
        if (focusRect)
            DrawFocusRect(d.hDC, &d.rcItem);
    }

    TListEvents& events_;
    // The row last drawn as the current one.
    int shownCurrent_ = -1;
};

} // namespace

std::unique_ptr<TNativeList> MakeNativeList(TListEvents& list) {
    return std::make_unique<Win32List>(list);
}

// The pause that ends a search: twice the double-click time. That is a few
// keystrokes' worth for a typist, and it follows the user's own setting: a
// user who set a slower double click gets longer to type.
int NativeTypingInterval() {
    return int(GetDoubleClickTime()) * 2;
}

// As the system folds the code page's letters, accented ones included.
unsigned char NativeFoldCase(unsigned char byte) {
    static const auto upper = [] {
        std::array<unsigned char, 256> table;
        for (int i = 0; i < 256; ++i)
            table[size_t(i)] = static_cast<unsigned char>(i);
        CharUpperBuffA(reinterpret_cast<char*>(table.data()) + 1, 255);
        return table;
    }();
    return upper[byte];
}
