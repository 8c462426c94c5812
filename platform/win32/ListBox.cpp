// The list control: a no-data, owner-drawn list box. The lines live in the
// item store only; the list box knows their count and draws each row from
// the store when it shows it.
#include "platform/win32/Win32Native.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <utility>

// The most of a line a row shows: more than the widest screen holds.
constexpr size_t kShownChars = 4096;

class TListBox::View : public TControl::Native {
public:
    explicit View(TListBox* box)
        : Native(L"LISTBOX",
                 LBS_NODATA | LBS_OWNERDRAWFIXED | LBS_NOINTEGRALHEIGHT | LBS_NOTIFY | WS_VSCROLL |
                     WS_TABSTOP,
                 WS_EX_CLIENTEDGE),
          box_(box) {}

    void Made() override {
        SetWindowSubclass(hwnd, Proc, 0, DWORD_PTR(this));
        SendMessageW(hwnd, LB_SETITEMHEIGHT, 0, box_->itemHeight_);
        SetCount(false);
        ShowCurrent(box_->Items()->ItemIndex(), true);
    }

    // The list box's count made the store's; the rows in view stay in view.
    void SetCount(bool keepTop) {
        if (!hwnd)
            return;
        ++busy;
        const LRESULT top = SendMessageW(hwnd, LB_GETTOPINDEX, 0, 0);
        SendMessageW(hwnd, LB_SETCOUNT, WPARAM(box_->Items()->Count()), 0);
        if (keepTop && top > 0 && top < box_->Items()->Count())
            SendMessageW(hwnd, LB_SETTOPINDEX, WPARAM(top), 0);
        --busy;
    }

    // Highlights line k (none for -1); `reveal` scrolls it into view, and
    // without it the rows in view stay.
    void ShowCurrent(int k, bool reveal) {
        if (!hwnd)
            return;
        if (!reveal && SendMessageW(hwnd, LB_GETCURSEL, 0, 0) == k)
            return;
        ++busy;
        const LRESULT top = SendMessageW(hwnd, LB_GETTOPINDEX, 0, 0);
        SendMessageW(hwnd, LB_SETCURSEL, WPARAM(k), 0);
        if (!reveal && SendMessageW(hwnd, LB_GETTOPINDEX, 0, 0) != top)
            SendMessageW(hwnd, LB_SETTOPINDEX, WPARAM(top), 0);
        --busy;
    }

    // While the program changes the list nothing is the user's doing.
    int busy = 0;

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                 DWORD_PTR data) {
        auto* self = reinterpret_cast<View*>(data);
        switch (msg) {
        case kReflectedBase + WM_DRAWITEM:
            self->Draw(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
            return TRUE;
        case kReflectedBase + WM_COMMAND:
            if (HIWORD(wParam) == LBN_SELCHANGE)
                self->UserMoved(int(SendMessageW(hwnd, LB_GETCURSEL, 0, 0)));
            return 0;
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            if (!self->KeyDown(wParam))
                return 0;
            break;
        case WM_CHAR:
            if (!std::exchange(self->swallowChar_, false))
                self->TypeAhead(wchar_t(wParam));
            return 0;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            // A click below the last row changes nothing.
            if (self->RowAt(GET_Y_LPARAM(lParam)) < 0) {
                ::SetFocus(hwnd);
                return 0;
            }
            break;
        case WM_RBUTTONDOWN:
        case WM_RBUTTONDBLCLK:
        case WM_MBUTTONDOWN:
        case WM_MBUTTONDBLCLK:
            return 0; // only the left button picks a line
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
            self->EraseBelowRows(HDC(wParam));
            return 1;
        case WM_NCDESTROY:
            RemoveWindowSubclass(hwnd, Proc, id);
            self->hwnd = nullptr;
            break;
        }
        return DefSubclassProc(hwnd, msg, wParam, lParam);
    }

    // The row at a height in the window, or -1 below the last row.
    int RowAt(int y) const {
        const int count = box_->Items()->Count();
        const LRESULT top = SendMessageW(hwnd, LB_GETTOPINDEX, 0, 0);
        if (y < 0 || top < 0)
            return -1;
        const long long row = top + y / std::max(box_->itemHeight_, 1);
        return row < count ? int(row) : -1;
    }

    // The rows paint every pixel they cover; only the rest is erased.
    void EraseBelowRows(HDC dc) const {
        RECT r;
        GetClientRect(hwnd, &r);
        const LRESULT top = SendMessageW(hwnd, LB_GETTOPINDEX, 0, 0);
        const long long rows = box_->Items()->Count() - std::max<LRESULT>(top, 0);
        const long long below = rows * box_->itemHeight_;
        if (below >= r.bottom)
            return;
        r.top = LONG(std::max<long long>(below, 0));
        FillRect(dc, &r, GetSysColorBrush(COLOR_WINDOW));
    }

    void Draw(const DRAWITEMSTRUCT& d) const {
        const bool focusRect = (d.itemState & ODS_FOCUS) && !(d.itemState & ODS_NOFOCUSRECT);
        const int count = box_->Items()->Count();
        if (d.itemAction == ODA_FOCUS || int(d.itemID) < 0 || int(d.itemID) >= count) {
            // Only the focus changed, or there is no row to draw.
            if (focusRect || d.itemAction == ODA_FOCUS)
                DrawFocusRect(d.hDC, &d.rcItem);
            return;
        }
        const bool selected = d.itemState & ODS_SELECTED;
        SetBkColor(d.hDC, GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
        SetTextColor(d.hDC, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        HGDIOBJ oldFont = nullptr;
        if (HFONT font = ApplicationFont())
            oldFont = SelectObject(d.hDC, font);
        TEXTMETRICW metrics{};
        GetTextMetricsW(d.hDC, &metrics);
        const int y = d.rcItem.top + (d.rcItem.bottom - d.rcItem.top - metrics.tmHeight) / 2;
        // A row shows no more than the start of its line, as the system's
        // 8-bit text: one byte, one character in the code page.
        const std::string_view line = box_->Items()->Line(int(d.itemID));
        ExtTextOutA(d.hDC, d.rcItem.left + 2, y, ETO_OPAQUE | ETO_CLIPPED, &d.rcItem, line.data(),
                    UINT(std::min(line.size(), kShownChars)), nullptr);
        if (oldFont)
            SelectObject(d.hDC, oldFont);
        if (focusRect)
            DrawFocusRect(d.hDC, &d.rcItem);
    }

    // Runs OnKeyDown; true when the list is to handle the key itself.
    bool KeyDown(WPARAM virtualKey) {
        swallowChar_ = false;
        if (box_->OnKeyDown) {
            uint16_t key = uint16_t(virtualKey);
            const TShiftState shift = KeyboardShift();
            bool completed = false;
            CallHandler([&] {
                box_->OnKeyDown(box_, key, shift);
                completed = true;
            });
            // A handler that failed or took the key leaves nothing for the
            // list, not even the character the key types.
            if (!completed || key == 0) {
                swallowChar_ = true;
                return false;
            }
        }
        // A plain list moves its current line with the arrows, Home, End and
        // the page keys, and searches for typed characters. Nothing else: no
        // copy, no select-all, no editing. System keys (Alt+F4, Alt+Space)
        // still reach the window.
        switch (virtualKey) {
        case VK_UP:
        case VK_DOWN:
        case VK_LEFT:
        case VK_RIGHT:
        case VK_HOME:
        case VK_END:
        case VK_PRIOR:
        case VK_NEXT:
            return true;
        default:
            return GetKeyState(VK_MENU) < 0 || virtualKey == VK_F10;
        }
    }

    // A typed character moves to the next line that starts with it, in
    // either case, going round past the last line; the same character again
    // steps on to the next such line.
    void TypeAhead(wchar_t typed) {
        if (typed < L' ' || typed == 0x7F || GetKeyState(VK_CONTROL) < 0 ||
            GetKeyState(VK_MENU) < 0)
            return;
        char byte = 0;
        BOOL unmapped = FALSE;
        if (WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, &typed, 1, &byte, 1, nullptr,
                                &unmapped) != 1 ||
            unmapped)
            return;
        char upper[256];
        for (int i = 0; i < 256; ++i)
            upper[i] = char(i);
        CharUpperBuffA(upper + 1, 255);
        const char wanted = upper[static_cast<unsigned char>(byte)];

        const TListBoxStrings& lines = *box_->Items();
        const int count = lines.Count();
        const int start = lines.ItemIndex() + 1;
        for (int n = 0; n < count; ++n) {
            const int row = int((static_cast<long long>(start) + n) % count);
            const std::string_view line = lines.Line(row);
            if (!line.empty() && upper[static_cast<unsigned char>(line[0])] == wanted) {
                ShowCurrent(row, true);
                UserMoved(row);
                return;
            }
        }
    }

    void UserMoved(int row) {
        if (busy || row == box_->Items()->ItemIndex())
            return;
        box_->Items()->SetItemIndex(row);
        if (box_->OnClick)
            CallHandler([this] { box_->OnClick(box_); });
    }

    TListBox* box_;
    bool swallowChar_ = false;
};

// Tells the list box of each change of the store, after it happened: one
// line in or out, or the whole list anew after a batch.
class TListBox::Model : public TListBoxObserver {
public:
    explicit Model(TListBox* box) : box_(box) {}

    void BeginInsert(int i) override { at_ = i; }
    void EndInsert() override {
        HWND list = box_->view_->hwnd;
        if (!list)
            return;
        ++box_->view_->busy;
        const LRESULT r = SendMessageW(list, LB_INSERTSTRING, WPARAM(at_), 0);
        --box_->view_->busy;
        if (r < 0)
            box_->view_->SetCount(true);
    }
    void BeginRemove(int i) override { at_ = i; }
    void EndRemove() override {
        HWND list = box_->view_->hwnd;
        if (!list)
            return;
        ++box_->view_->busy;
        const LRESULT r = SendMessageW(list, LB_DELETESTRING, WPARAM(at_), 0);
        --box_->view_->busy;
        if (r < 0)
            box_->view_->SetCount(true);
    }
    void BeginReset() override {
        if (HWND list = box_->view_->hwnd)
            SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    }
    void EndReset() override {
        HWND list = box_->view_->hwnd;
        if (!list)
            return;
        box_->view_->SetCount(true);
        SendMessageW(list, WM_SETREDRAW, TRUE, 0);
        InvalidateRect(list, nullptr, TRUE);
    }
    void LineChanged(int i) override {
        HWND list = box_->view_->hwnd;
        RECT r;
        if (list && SendMessageW(list, LB_GETITEMRECT, WPARAM(i), LPARAM(&r)) != LB_ERR)
            InvalidateRect(list, &r, FALSE);
    }
    void CurrentChanged(int k, bool reveal) override { box_->view_->ShowCurrent(k, reveal); }

private:
    TListBox* box_;
    int at_ = 0;
};

TListBox::TListBox(TComponent* Owner)
    : TWinControl(Owner, std::make_unique<View>(this)), items_(std::make_unique<TListBoxStrings>()),
      view_(static_cast<View*>(&Toolkit())), model_(std::make_unique<Model>(this)) {
    items_->SetObserver(model_.get());
}

TListBox::~TListBox() {
    items_->SetObserver(nullptr);
    // The window goes first: the messages of its end must not find the
    // store gone.
    if (view_->hwnd)
        DestroyWindow(view_->hwnd);
}

void TListBox::SetItemHeight(int height) {
    itemHeight_ = height;
    if (HWND list = view_->hwnd) {
        SendMessageW(list, LB_SETITEMHEIGHT, 0, height);
        InvalidateRect(list, nullptr, TRUE);
    }
}
