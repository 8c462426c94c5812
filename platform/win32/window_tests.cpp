// What only the Win32 layer's windows show, read through their own
// messages on a real form: the frame's styles and centring, the two icon
// sizes, the button's pushed state, the box's owner, the display's mouse
// capture, the DIB rows, the clipboard's formats and a clipboard another
// thread holds, the wide text. Every promise the layer keeps on every
// system is in platform/contract/, run here as windows.contract. Runs under
// Wine on an X server.
#include "platform/win32/Win32FormFixture.h"

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/WideText.h"

namespace {

// ---------------------------------------------------------------- the form

// The frame's styles, and the whole window centred in the work area.
TEST_F(FormTest, FixedFrameCentredInTheWorkArea) {
    HWND w = WindowOf(form);
    RECT frame, area;
    GetWindowRect(w, &frame);
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    const LONG_PTR style = GetWindowLongPtrW(w, GWL_STYLE);
    EXPECT_TRUE(style & WS_MINIMIZEBOX);
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_FALSE(style & WS_MAXIMIZEBOX);
    EXPECT_FALSE(style & WS_THICKFRAME);
    EXPECT_LE(std::abs((frame.left - area.left) - (area.right - frame.right)), 1);
    EXPECT_LE(std::abs((frame.top - area.top) - (area.bottom - frame.bottom)), 1);
}

TEST_F(FormTest, TheIconIsSetBigAndSmall) {
    TBitmap picture;
    picture.SetPixelFormat(TPixelFormat::pf24bit);
    picture.SetSize(32, 32);
    form->SetIcon(picture);
    EXPECT_NE(SendMessageW(WindowOf(form), WM_GETICON, ICON_BIG, 0), 0);
    EXPECT_NE(SendMessageW(WindowOf(form), WM_GETICON, ICON_SMALL, 0), 0);
}

// ---------------------------------------------------------------- buttons

// The button's own pushed state follows the mouse; the focus the system
// gives the button's window goes back where it came from.
TEST_F(FormTest, AButtonIsPushedOnlyWhileHeldOverItAndGivesTheFocusBack) {
    HWND b = WindowOf(button);
    ASSERT_TRUE(box->Focused());
    SendMessageW(b, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
    EXPECT_TRUE(SendMessageW(b, BM_GETSTATE, 0, 0) & BST_PUSHED) << "pressed while held";
    SendMessageW(b, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(10, 100));
    EXPECT_FALSE(SendMessageW(b, BM_GETSTATE, 0, 0) & BST_PUSHED) << "not pressed outside";
    SendMessageW(b, WM_LBUTTONUP, 0, MAKELPARAM(10, 100));
    EXPECT_FALSE(SendMessageW(b, BM_GETSTATE, 0, 0) & BST_PUSHED);

    SetFocus(b);
    EXPECT_TRUE(box->Focused()) << "the focus goes back where it came from";
}

// ---------------------------------------------------------------- boxes

// The owner of an open box, read by a timer of the thread while the box's
// modal loop runs; the timer then presses one of its buttons.
struct SeenBox {
    bool found = false;
    HWND owner = nullptr;
};

class BoxWatch {
public:
    explicit BoxWatch(int press) {
        press_ = press;
        seen_ = {};
        timer_ = SetTimer(nullptr, 0, 20, Tick);
    }
    ~BoxWatch() { KillTimer(nullptr, timer_); }
    BoxWatch(const BoxWatch&) = delete;
    BoxWatch& operator=(const BoxWatch&) = delete;
    const SeenBox& Seen() const { return seen_; }

private:
    static BOOL CALLBACK FindBox(HWND w, LPARAM found) {
        wchar_t name[16] = {};
        GetClassNameW(w, name, 16);
        if (std::wstring(name) != L"#32770" || !IsWindowVisible(w))
            return TRUE;
        *reinterpret_cast<HWND*>(found) = w;
        return FALSE;
    }
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
        HWND box = nullptr;
        EnumThreadWindows(GetCurrentThreadId(), FindBox, LPARAM(&box));
        if (!box || seen_.found)
            return;
        seen_.found = true;
        seen_.owner = GetWindow(box, GW_OWNER);
        PostMessageW(box, WM_COMMAND, MAKEWPARAM(press_, BN_CLICKED),
                     LPARAM(GetDlgItem(box, press_)));
    }

    static inline SeenBox seen_;
    static inline int press_ = 0;
    UINT_PTR timer_ = 0;
};

// The box is the form's own window: it is owned by the form, so it stays
// above it and the form is disabled while it is open.
TEST_F(FormTest, ABoxIsOwnedByTheForm) {
    const BoxWatch watch(IDOK);
    NativeShowBox(&static_cast<TNativeWindow&>(form->Native()), "Saved.", "Box", TBoxButtons::Ok,
                  TBoxIcon::None);
    ASSERT_TRUE(watch.Seen().found);
    EXPECT_EQ(watch.Seen().owner, WindowOf(form));
}

// ---------------------------------------------------------------- the display

// The display's window captures the mouse while a button is held, so it
// goes on getting the moves beyond its edges (the positions it then reports
// are stated in platform/contract/).
TEST_F(FormTest, TheDisplayHoldsTheMouseWhileAButtonIsHeld) {
    auto* image = new TImage(form);
    image->SetParent(form);
    image->SetBounds(14, 25, 641, 137);
    HWND w = WindowOf(image);
    SendMessageW(w, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(269, 55));
    EXPECT_EQ(GetCapture(), w);
    SendMessageW(w, WM_MOUSEMOVE, MK_RBUTTON, MAKELPARAM(WORD(-5), WORD(-700)));
    EXPECT_EQ(GetCapture(), w);
    SendMessageW(w, WM_RBUTTONUP, 0, MAKELPARAM(WORD(-5), WORD(-700)));
    EXPECT_NE(GetCapture(), w);
    delete image;
}

// The rows are a DIB section's own bits, which GDI draws from as they are.
TEST(Bitmap, RowsAreTheDibsOwnTopDown) {
    TBitmap bitmap;
    bitmap.SetPixelFormat(TPixelFormat::pf24bit);
    bitmap.SetSize(3, 2);
    bitmap.Canvas()->BrushColor = 0x0000FF; // red
    bitmap.Canvas()->FillRect({0, 0, 3, 1});
    DIBSECTION dib{};
    ASSERT_EQ(GetObjectW(DibOf(bitmap), sizeof(dib), &dib), int(sizeof(dib)));
    EXPECT_EQ(dib.dsBm.bmBits, bitmap.ScanLine(0));
    // What GDI reads at the top left is what the program wrote there.
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, DibOf(bitmap));
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 0, 1), RGB(0, 0, 0));
    SelectObject(dc, old);
    DeleteDC(dc);
}

// ---------------------------------------------------------------- clipboard

std::string ClipboardText() {
    std::string bytes;
    if (!OpenClipboard(nullptr))
        return "<not open>";
    if (HANDLE data = GetClipboardData(CF_TEXT)) {
        const char* p = static_cast<const char*>(GlobalLock(data));
        bytes.assign(p, GlobalSize(data));
        GlobalUnlock(data);
    }
    CloseClipboard();
    return bytes;
}

std::set<UINT> ClipboardFormats() {
    std::set<UINT> formats;
    if (OpenClipboard(nullptr)) {
        for (UINT f = EnumClipboardFormats(0); f; f = EnumClipboardFormats(f))
            formats.insert(f);
        CloseClipboard();
    }
    return formats;
}

TEST_F(FormTest, TheClipboardHoldsTheBytesAloneWithTheirZero) {
    const UINT own = RegisterClipboardFormatW(L"ToolOwnFormat");
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    HGLOBAL other = GlobalAlloc(GMEM_MOVEABLE, 4);
    SetClipboardData(own, other);
    CloseClipboard();

    const char text[] = "db #00\r\n\xE9\x80\x7F line\r\ndb #ff\n";
    Clipboard()->SetTextBuf(text);
    EXPECT_EQ(ClipboardText(), std::string(text, sizeof(text))) << "up to and with the zero byte";
    const std::set<UINT> formats = ClipboardFormats();
    EXPECT_TRUE(formats.count(CF_TEXT));
    EXPECT_FALSE(formats.count(own)) << "what the clipboard held before is gone";
    for (UINT f : formats)
        EXPECT_TRUE(f == CF_TEXT || f == CF_OEMTEXT || f == CF_UNICODETEXT || f == CF_LOCALE)
            << "format " << f << " is no form of the text";
}

TEST_F(FormTest, AClipboardHeldElsewhereKeepsWhatItHad) {
    Clipboard()->SetTextBuf("before");
    std::atomic<int> stage{0};
    std::thread holder([&] {
        if (OpenClipboard(nullptr)) {
            stage = 1;
            while (stage != 2)
                Sleep(1);
            CloseClipboard();
        } else {
            stage = -1;
        }
    });
    while (stage == 0)
        Sleep(1);
    ASSERT_EQ(stage, 1);
    try {
        Clipboard()->SetTextBuf("after");
        ADD_FAILURE() << "no error";
    } catch (const EClipboardException& e) {
        EXPECT_EQ(e.Message(), "Cannot open clipboard");
    }
    stage = 2;
    holder.join();
    EXPECT_EQ(ClipboardText(), std::string("before", 7));
}

// ---------------------------------------------------------------- text

// A line shows as Windows itself reads the same bytes: the Unicode text it
// makes of the clipboard's CF_TEXT is the list's text of them, every byte
// one character (platform/SystemText.h).
TEST_F(FormTest, ALineShowsAsWindowsReadsTheClipboardsText) {
    std::string bytes;
    for (int b = 1; b < 256; ++b)
        bytes += char(b);
    Clipboard()->SetTextBuf(bytes.c_str());
    std::wstring unicode;
    ASSERT_TRUE(OpenClipboard(nullptr));
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        unicode = static_cast<const wchar_t*>(GlobalLock(data));
        GlobalUnlock(data);
    }
    CloseClipboard();
    const std::wstring shown = WideFromLine(bytes);
    ASSERT_EQ(shown.size(), bytes.size());
    EXPECT_EQ(unicode, shown);
}

} // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    TApplication application(argc, argv, {"vorkan_layer_tests", "test.layer", "1.0", nullptr, 0});
    return RUN_ALL_TESTS();
}
