// The tests' driver in Win32: message boxes and file dialogs answered as a
// user would, from a thread timer that their own modal loops dispatch.
#include "platform/win32/Win32Native.h"

#include <commdlg.h>
#include <dlgs.h>

#include <cstdio>
#include <functional>
#include <map>

#include "platform/testing/Driver.h"
#include "platform/win32/FilePaths.h"

namespace drive {

namespace {

AnsiString WindowText(HWND hwnd) {
    if (!hwnd)
        return {};
    std::wstring text(size_t(GetWindowTextLengthW(hwnd)) + 1, L'\0');
    text.resize(size_t(GetWindowTextW(hwnd, text.data(), int(text.size()))));
    return Utf8FromWide(text);
}

// Every few milliseconds, hands the enabled, shown #32770 windows of the
// thread to `act`, which says whether it answered one. A wait for one stops
// then. An answer may open another modal loop (a file dialog asks before it
// overwrites): the wait acts on nothing else until that answer is done.
class Win32ModalWait : public TModalWait {
public:
    Win32ModalWait(std::function<bool(HWND)> act, bool every)
        : act_(std::move(act)), every_(every) {
        timer_ = SetTimer(nullptr, 0, 10, Tick);
        waits()[timer_] = this;
    }
    ~Win32ModalWait() override { Stop(); }
    Win32ModalWait(const Win32ModalWait&) = delete;
    Win32ModalWait& operator=(const Win32ModalWait&) = delete;
    int Answered() const override { return answered_; }

private:
    static std::map<UINT_PTR, Win32ModalWait*>& waits() {
        static std::map<UINT_PTR, Win32ModalWait*> all;
        return all;
    }

    static void CALLBACK Tick(HWND, UINT, UINT_PTR id, DWORD) {
        const auto found = waits().find(id);
        if (found != waits().end())
            found->second->Look();
    }

    static BOOL CALLBACK Candidate(HWND hwnd, LPARAM data) {
        wchar_t name[16] = {};
        GetClassNameW(hwnd, name, 16);
        if (std::wstring_view(name) == L"#32770" && IsWindowVisible(hwnd) && IsWindowEnabled(hwnd))
            *reinterpret_cast<HWND*>(data) = hwnd;
        return TRUE;
    }

    void Look() {
        if (!timer_)
            return;
        HWND window = nullptr;
        EnumThreadWindows(GetCurrentThreadId(), Candidate, LPARAM(&window));
        if (!window)
            return;
        if (actingOn_) {
            // A box the answer opened that no wait is there to answer would
            // hold the test for good: it is told on the error stream and
            // closed, and the test's own checks then fail.
            if (window != actingOn_ && waits().size() == 1) {
                std::fprintf(stderr, "A box that no test waited for: \"%s\"\n",
                             WindowText(GetDlgItem(window, 0xFFFF)).c_str());
                PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
            }
            return;
        }
        actingOn_ = window;
        const bool answered = act_(window);
        actingOn_ = nullptr;
        if (!answered)
            return;
        ++answered_;
        if (!every_)
            Stop();
    }

    void Stop() {
        if (!timer_)
            return;
        KillTimer(nullptr, timer_);
        waits().erase(timer_);
        timer_ = 0;
    }

    std::function<bool(HWND)> act_;
    bool every_;
    UINT_PTR timer_ = 0;
    // The window an answer is under way for.
    HWND actingOn_ = nullptr;
    int answered_ = 0;
};

// A file dialog has a name field; a box has none.
bool IsFileDialog(HWND dialog) {
    return GetDlgItem(dialog, cmb13) || GetDlgItem(dialog, edt1);
}

bool ShowsButton(HWND box, int id) {
    HWND button = GetDlgItem(box, id);
    return button && (GetWindowLongW(button, GWL_STYLE) & WS_VISIBLE);
}

std::optional<TBoxAnswer> AnswerOf(int id) {
    switch (id) {
    case IDOK:
        return TBoxAnswer::Ok;
    case IDYES:
        return TBoxAnswer::Yes;
    case IDNO:
        return TBoxAnswer::No;
    default:
        return std::nullopt;
    }
}

// The box's icon: control 0x14 on Windows; Wine's box numbers it stc1. Either
// way it is the box's one static control that shows an icon.
HWND IconControl(HWND box) {
    if (HWND control = GetDlgItem(box, 0x14))
        return control;
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if ((GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON)
            return child;
    return nullptr;
}

// The id of the button Return presses: the shown button drawn as the default
// one. Wine's box leaves its template's IDOK as the dialog's default id even
// when that button is hidden, so DM_GETDEFID serves only when no shown
// button says so itself.
int DefaultButton(HWND box) {
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if ((GetWindowLongW(child, GWL_STYLE) & WS_VISIBLE) &&
            (SendMessageW(child, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON))
            return GetDlgCtrlID(child);
    const LRESULT def = SendMessageW(box, DM_GETDEFID, 0, 0);
    return HIWORD(def) == DC_HASDEFID ? LOWORD(def) : 0;
}

TShownBox Look(HWND box) {
    TShownBox seen;
    seen.Text = WindowText(GetDlgItem(box, 0xFFFF));
    seen.Title = WindowText(box);
    HWND iconControl = IconControl(box);
    const HICON icon = iconControl && (GetWindowLongW(iconControl, GWL_STYLE) & WS_VISIBLE)
                           ? HICON(SendMessageW(iconControl, STM_GETICON, 0, 0))
                           : nullptr;
    if (!icon)
        seen.Icon = TBoxIcon::None;
    else if (icon == LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_ERROR)))
        seen.Icon = TBoxIcon::Error;
    const bool ok = ShowsButton(box, IDOK), yes = ShowsButton(box, IDYES),
               no = ShowsButton(box, IDNO), cancel = ShowsButton(box, IDCANCEL);
    if (ok && !yes && !no && !cancel)
        seen.Buttons = TBoxButtons::Ok;
    else if (yes && no && !ok && !cancel)
        seen.Buttons = TBoxButtons::YesNo;
    seen.DefaultButton = AnswerOf(DefaultButton(box));
    HWND focus = GetFocus();
    seen.HadFocus = focus && (focus == box || IsChild(box, focus));
    return seen;
}

void Click(HWND dialog, int id) {
    SendMessageW(GetDlgItem(dialog, id), BM_CLICK, 0, 0);
}

// A key as the user presses it: posted to the focus window, where the
// box's own loop reads it (Return and Escape are the dialog's keys).
void PressDialogKey(HWND box, WPARAM key) {
    HWND focus = GetFocus();
    HWND target = focus && (focus == box || IsChild(box, focus)) ? focus : box;
    const LPARAM down = 1 | LPARAM(MapVirtualKeyW(UINT(key), MAPVK_VK_TO_VSC) << 16);
    PostMessageW(target, WM_KEYDOWN, key, down);
    PostMessageW(target, WM_KEYUP, key, down | (LPARAM(3) << 30));
}

// False for a box that refused to close: it is answered by its last
// button then, as closing answers where a box may be closed.
bool Answer(HWND box, TBoxAction action) {
    switch (action) {
    case TBoxAction::ClickYes:
        Click(box, IDYES);
        break;
    case TBoxAction::ClickNo:
        Click(box, IDNO);
        break;
    case TBoxAction::ClickOk:
        Click(box, IDOK);
        break;
    case TBoxAction::PressReturn:
        PressDialogKey(box, VK_RETURN);
        break;
    case TBoxAction::PressEscape:
        PressDialogKey(box, VK_ESCAPE);
        break;
    case TBoxAction::Close:
        // The system's rule: a box closes only when it has Cancel or only OK.
        if (!ShowsButton(box, IDCANCEL) && ShowsButton(box, IDNO)) {
            Click(box, IDNO);
            return false;
        }
        SendMessageW(box, WM_CLOSE, 0, 0);
        break;
    }
    return true;
}

// A path the dialog gives back through one of its CDM_ messages.
AnsiString DialogPath(HWND dialog, UINT msg) {
    const LRESULT n = SendMessageW(dialog, msg, 0, 0);
    if (n <= 0)
        return {};
    std::wstring text(size_t(n) + 1, L'\0');
    const LRESULT got = SendMessageW(dialog, msg, WPARAM(text.size()), LPARAM(text.data()));
    if (got <= 0)
        return {};
    text.resize(text.find(L'\0'));
    return Utf8FromWide(text);
}

TShownFileDialog LookAtFileDialog(HWND dialog) {
    TShownFileDialog seen;
    seen.Title = WindowText(dialog);
    seen.Folder = DialogPath(dialog, CDM_GETFOLDERPATH);
    seen.Name = DialogPath(dialog, CDM_GETSPEC);
    if (const TFileDialogRequest* request =
            Application ? Application->ShowingFileDialog() : nullptr) {
        seen.Filters = request->Filters;
        seen.DefaultExt = request->DefaultExt;
        seen.Saving = request->Saving;
        seen.MustExist = request->Options & ofFileMustExist;
        seen.PromptsOverwrite = request->Options & ofOverwritePrompt;
    }
    return seen;
}

// The name typed into the name field, and OK pressed. A dialog that asked
// first and was told no is still shown.
bool Accept(HWND dialog, const AnsiString& name) {
    const int field = GetDlgItem(dialog, cmb13) ? cmb13 : edt1;
    const std::wstring wide = win32files::Widen(name);
    SendMessageW(dialog, CDM_SETCONTROLTEXT, WPARAM(field), LPARAM(wide.c_str()));
    Click(dialog, IDOK);
    return IsWindow(dialog) && IsWindowVisible(dialog);
}

} // namespace

std::unique_ptr<TModalWait> AnswerNextBox(TBoxAction action, TShownBox* shown) {
    return std::make_unique<Win32ModalWait>(
        [action, shown](HWND window) {
            if (IsFileDialog(window))
                return false;
            TShownBox seen = Look(window);
            if (shown)
                *shown = seen;
            const bool closable = Answer(window, action);
            if (shown)
                shown->Closable = closable;
            return true;
        },
        false);
}

std::unique_ptr<TModalWait> AnswerNextFileDialog(const std::optional<AnsiString>& name,
                                                 TShownFileDialog* shown) {
    return std::make_unique<Win32ModalWait>(
        [name, shown](HWND window) {
            if (!IsFileDialog(window))
                return false;
            TShownFileDialog seen = LookAtFileDialog(window);
            if (name)
                seen.StayedOpen = Accept(window, *name);
            if (!name || seen.StayedOpen)
                Click(window, IDCANCEL);
            if (shown)
                *shown = seen;
            return true;
        },
        false);
}

std::unique_ptr<TModalWait> CancelEveryFileDialog() {
    return std::make_unique<Win32ModalWait>(
        [](HWND window) {
            if (!IsFileDialog(window))
                return false;
            Click(window, IDCANCEL);
            return true;
        },
        true);
}

} // namespace drive
