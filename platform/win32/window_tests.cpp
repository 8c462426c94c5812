// The Win32 layer's controls through their own messages, on a real form:
// what the list box shows must be the store, program changes raise no
// OnClick and the user's do, the buttons never take the focus, the display
// gets signed positions while it holds the mouse, the clipboard holds the
// exact bytes. Runs under Wine on an X server.
#include <gtest/gtest.h>

#include "platform/win32/Win32Native.h"

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/WideText.h"

namespace {

void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// Sets which modifier keys the thread sees held, for the messages sent next.
class HeldKeys {
public:
    HeldKeys(bool shift, bool ctrl) {
        GetKeyboardState(saved_);
        BYTE state[256];
        std::copy(std::begin(saved_), std::end(saved_), state);
        state[VK_SHIFT] = shift ? 0x80 : 0;
        state[VK_CONTROL] = ctrl ? 0x80 : 0;
        state[VK_MENU] = 0;
        SetKeyboardState(state);
    }
    ~HeldKeys() { SetKeyboardState(saved_); }

private:
    BYTE saved_[256];
};

// A form placed and sized as the main window, with the list where the main
// window has its frame list, and a button beside it. One form serves every
// test: under Wine with no window manager, a shown window takes two seconds
// to go.
class FormTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        form = new TForm(Application);
        form->SetBorder(TBorderStyle::bsSingle);
        form->SetClientSize(671, 614);
        form->Position = TPosition::poDesktopCenter;
        box = new TListBox(form);
        box->SetParent(form);
        box->SetBounds(8, 176, 465, 430);
        box->SetItemHeight(16);
        form->ActiveControl = box;
        button = new TSpeedButton(form);
        button->SetParent(form);
        button->SetBounds(479, 176, 50, 22);
        button->SetCaption("Ins");
        form->Show();
        Pump();
    }
    static void TearDownTestSuite() {
        delete form;
        form = nullptr;
        Pump();
    }

    void SetUp() override {
        Application->OnException = [this](const Exception& e) { errors.push_back(e.Message()); };
        form->OnPaint = nullptr;
        Lines().Clear();
        button->OnClick = [this](TObject*) { ++buttonClicks; };
        box->OnClick = [this](TObject* sender) {
            EXPECT_EQ(sender, box);
            ++clicks;
        };
        box->OnKeyDown = [this](TObject*, uint16_t& key, TShiftState shift) {
            keys.push_back({key, shift});
            if (keyHandler)
                keyHandler(key);
        };
        form->RestoreFocus();
        Pump();
        list = WindowOf(box);
        ASSERT_NE(list, nullptr);
    }
    void TearDown() override {
        box->OnClick = nullptr;
        box->OnKeyDown = nullptr;
        button->OnClick = nullptr;
        Application->OnException = nullptr;
        Pump();
    }

    TListBoxStrings& Lines() const { return *box->Items(); }
    void Fill(int n) {
        Batch batch(Lines());
        Lines().Clear();
        for (int i = 0; i < n; ++i)
            Lines().Add("line " + std::to_string(i));
    }
    LRESULT Ask(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) const {
        return SendMessageW(list, msg, wParam, lParam);
    }
    // What the list box shows: its count and highlighted row.
    void ExpectShown(int line) const {
        EXPECT_EQ(Ask(LB_GETCOUNT), Lines().Count());
        EXPECT_EQ(Ask(LB_GETCURSEL), Lines().ItemIndex());
        EXPECT_EQ(Lines().ItemIndex(), line);
    }
    void Key(WORD key, wchar_t typed = 0, bool shift = false, bool ctrl = false) {
        HeldKeys held(shift, ctrl);
        Ask(WM_KEYDOWN, key, 1);
        if (typed)
            Ask(WM_CHAR, typed, 1);
        Ask(WM_KEYUP, key, 0xC0000001);
    }
    void ClickList(UINT down, UINT up, WPARAM held, int y) {
        Ask(down, held, MAKELPARAM(20, y));
        Ask(up, 0, MAKELPARAM(20, y));
        Pump();
    }
    int RowY(int row) const { return int(row - Ask(LB_GETTOPINDEX)) * 16 + 8; }

    static inline TForm* form = nullptr;
    static inline TListBox* box = nullptr;
    static inline TSpeedButton* button = nullptr;
    HWND list = nullptr;
    int clicks = 0;
    int buttonClicks = 0;
    std::vector<std::pair<uint16_t, TShiftState>> keys;
    std::function<void(uint16_t&)> keyHandler;
    std::vector<AnsiString> errors;
};

// ---------------------------------------------------------------- the form

TEST_F(FormTest, FixedFrameAroundTheClientAreaCentredInTheWorkArea) {
    HWND w = WindowOf(form);
    RECT client, frame, area;
    GetClientRect(w, &client);
    GetWindowRect(w, &frame);
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    EXPECT_EQ(client.right, 671);
    EXPECT_EQ(client.bottom, 614);
    EXPECT_EQ(form->ClientWidth(), 671);
    EXPECT_EQ(form->ClientHeight(), 614);
    const LONG_PTR style = GetWindowLongPtrW(w, GWL_STYLE);
    EXPECT_TRUE(style & WS_MINIMIZEBOX);
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_FALSE(style & WS_MAXIMIZEBOX);
    EXPECT_FALSE(style & WS_THICKFRAME);
    EXPECT_LE(std::abs((frame.left - area.left) - (area.right - frame.right)), 1);
    EXPECT_LE(std::abs((frame.top - area.top) - (area.bottom - frame.bottom)), 1);
    EXPECT_TRUE(box->Focused());
}

TEST_F(FormTest, AFailedPaintIsShownAfterThePaintOnce) {
    std::vector<bool> paintingWhenShown;
    Application->OnException = [&](const Exception& e) {
        errors.push_back(e.Message());
        paintingWhenShown.push_back(form->Painting());
    };
    form->OnPaint = [](TObject*) { throw Exception("paint failed"); };
    InvalidateRect(WindowOf(form), nullptr, TRUE);
    UpdateWindow(WindowOf(form));
    EXPECT_TRUE(errors.empty()) << "no box inside the paint";
    Pump();
    EXPECT_EQ(errors, std::vector<AnsiString>{"paint failed"});
    EXPECT_EQ(paintingWhenShown, std::vector<bool>{false});
    form->OnPaint = nullptr;
}

TEST_F(FormTest, TheIconIsSetBigAndSmall) {
    TBitmap picture;
    picture.SetPixelFormat(TPixelFormat::pf24bit);
    picture.SetSize(32, 32);
    form->SetIcon(picture);
    EXPECT_NE(SendMessageW(WindowOf(form), WM_GETICON, ICON_BIG, 0), 0);
    EXPECT_NE(SendMessageW(WindowOf(form), WM_GETICON, ICON_SMALL, 0), 0);
}

// A control made before its parent had a window gets one with it.
TEST_F(FormTest, AControlPlacedBeforeItsParentHasAWindowAppearsWithIt) {
    auto* group = new TGroupBox(form);
    auto* image = new TImage(form);
    image->SetParent(group);
    image->SetBounds(12, 24, 64, 32);
    EXPECT_EQ(WindowOf(image), nullptr);
    group->SetParent(form);
    group->SetBounds(2, 1, 100, 80);
    ASSERT_NE(WindowOf(group), nullptr);
    ASSERT_NE(WindowOf(image), nullptr);
    EXPECT_EQ(GetParent(WindowOf(image)), WindowOf(group));
    EXPECT_EQ(image->Width(), 64);
    RECT r;
    GetClientRect(WindowOf(image), &r);
    EXPECT_EQ(r.right, 64);
    EXPECT_EQ(r.bottom, 32);
    delete image;
    delete group;
}

// ---------------------------------------------------------------- the list

TEST_F(FormTest, ProgramChangesKeepTheListBoxInStepAndRaiseNoClick) {
    const struct {
        const char* what;
        std::function<void(TListBoxStrings&)> change;
        int current;
    } changes[] = {
        {"fill", [](TListBoxStrings& l) { l.SetText("a\nb\nc\nd\n"); }, -1},
        {"pick", [](TListBoxStrings& l) { l.SetItemIndex(2); }, 2},
        {"insert above", [](TListBoxStrings& l) { l.Insert(0, "x"); }, 3},
        {"insert below", [](TListBoxStrings& l) { l.Insert(5, "y"); }, 3},
        {"delete above", [](TListBoxStrings& l) { l.Delete(1); }, 2},
        {"write current", [](TListBoxStrings& l) { l.Put(2, "written"); }, 2},
        {"exchange", [](TListBoxStrings& l) { l.Exchange(1, 2); }, 2},
        {"append", [](TListBoxStrings& l) {
             TStringList more;
             more.SetText("m\nn\n");
             l.AddStrings(more);
         }, 2},
        {"delete current", [](TListBoxStrings& l) { l.Delete(2); }, -1},
        {"add", [](TListBoxStrings& l) { l.Add("z"); }, -1},
        {"pick last", [](TListBoxStrings& l) { l.SetItemIndex(l.Count() - 1); }, 6},
        {"clear", [](TListBoxStrings& l) { l.Clear(); }, -1},
    };
    for (const auto& c : changes) {
        c.change(Lines());
        Pump();
        SCOPED_TRACE(c.what);
        ExpectShown(c.current);
    }
    EXPECT_EQ(clicks, 0);
}

// The rows are drawn from the store: the current one highlighted, each with
// its text.
TEST_F(FormTest, RowsShowTheirLinesAndTheCurrentOneHighlighted) {
    Lines().SetText("db #00\n\nMMMMMMMM\n");
    Lines().SetItemIndex(0);
    Pump();
    UpdateWindow(list);
    HDC dc = GetDC(list);
    const auto inks = [dc](int row, COLORREF background) {
        int ink = 0;
        for (int y = row * 16; y < row * 16 + 16; ++y)
            for (int x = 0; x < 80; ++x)
                ink += GetPixel(dc, x, y) != background;
        return ink;
    };
    EXPECT_EQ(GetPixel(dc, 300, 8), GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_EQ(GetPixel(dc, 300, 16 + 8), GetSysColor(COLOR_WINDOW));
    EXPECT_GT(inks(0, GetSysColor(COLOR_HIGHLIGHT)), 20) << "the current row's text";
    EXPECT_EQ(inks(1, GetSysColor(COLOR_WINDOW)), 0) << "an empty line";
    EXPECT_GT(inks(2, GetSysColor(COLOR_WINDOW)), 20);
    EXPECT_EQ(inks(3, GetSysColor(COLOR_WINDOW)), 0) << "below the last row";
    ReleaseDC(list, dc);
}

TEST_F(FormTest, AMillionLinesAreCountedShownAndScrolledToTheLast) {
    std::string text;
    text.reserve(1000000 * 8);
    for (int i = 0; i < 1000000; ++i)
        text += "l" + std::to_string(i) + "\n";
    Lines().SetText(text);
    Lines().SetItemIndex(999999);
    Pump();
    ExpectShown(999999);
    RECT r;
    GetClientRect(list, &r);
    const LRESULT top = Ask(LB_GETTOPINDEX);
    EXPECT_LE(top, 999999);
    EXPECT_GT(top + r.bottom / 16, 999999) << "the last line is in view";
    SCROLLINFO info{sizeof(info), SIF_RANGE, 0, 0, 0, 0, 0};
    ASSERT_TRUE(GetScrollInfo(list, SB_VERT, &info));
    EXPECT_EQ(info.nMax, 999999) << "the scroll bar spans every line";

    Key(VK_HOME);
    ExpectShown(0);
    Key(VK_END);
    ExpectShown(999999);
    EXPECT_EQ(clicks, 2);
    // A click on the last row shown.
    Lines().SetItemIndex(0);
    Ask(LB_SETTOPINDEX, 999999 - r.bottom / 16 + 1);
    ClickList(WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON, RowY(999998));
    ExpectShown(999998);
}

TEST_F(FormTest, KeysTheListHandlesMoveTheLineAndRaiseClick) {
    Fill(100);
    Lines().SetItemIndex(10);
    Key(VK_END);
    ExpectShown(99);
    Key(VK_HOME);
    ExpectShown(0);
    Key(VK_NEXT);
    EXPECT_GT(Lines().ItemIndex(), 10) << "a page of 430 pixels holds more than ten rows";
    Key(VK_PRIOR);
    ExpectShown(0);
    Key(VK_DOWN);
    ExpectShown(1);
    EXPECT_EQ(clicks, 5);
}

TEST_F(FormTest, KeyDownComesFirstWithTheVirtualKeyAndShift) {
    Fill(3);
    Lines().SetItemIndex(0);
    Key(VK_INSERT, 0, true);
    Key(VK_LEFT, 0, false, true);
    Key(VK_DELETE);
    Key('A', L'a');
    ASSERT_EQ(keys.size(), 4u);
    EXPECT_EQ(keys[0].first, VK_INSERT);
    EXPECT_TRUE(keys[0].second.Contains(ssShift));
    EXPECT_EQ(keys[1].first, VK_LEFT);
    EXPECT_TRUE(keys[1].second.Contains(ssCtrl));
    EXPECT_FALSE(keys[1].second.Contains(ssShift));
    EXPECT_EQ(keys[2].first, VK_DELETE);
    EXPECT_EQ(keys[3].first, 'A');
}

TEST_F(FormTest, AKeyTakenOrFailedIsNotHandledByTheList) {
    Lines().SetText("alpha\nbeta\ngamma\n");
    Lines().SetItemIndex(0);
    keyHandler = [](uint16_t& key) {
        if (key == VK_DOWN || key == 'G')
            key = 0;
    };
    Key(VK_DOWN);
    ExpectShown(0);
    Key('G', L'g'); // nor does the list search for the character it types
    ExpectShown(0);
    Key(VK_END); // left as it was: the list handles it
    ExpectShown(2);
    EXPECT_EQ(clicks, 1);
    keyHandler = [](uint16_t&) { throw Exception("key failed"); };
    Key(VK_HOME);
    ExpectShown(2);
    EXPECT_EQ(errors, std::vector<AnsiString>{"key failed"});
}

// The list offers no action of its own beyond moving and searching.
TEST_F(FormTest, NoOtherKeyOfTheListChangesAnything) {
    Fill(3);
    Lines().SetItemIndex(1);
    const struct {
        WORD key;
        wchar_t typed;
        bool ctrl;
    } pressed[] = {
        {'C', 0x03, true}, {VK_INSERT, 0, true}, {'A', 0x01, true}, {VK_RETURN, L'\r', false},
        {VK_F2, 0, false}, {VK_ESCAPE, 0x1B, false}, {VK_SPACE, L' ', true},
    };
    for (const auto& k : pressed) {
        Key(k.key, k.typed, false, k.ctrl);
        SCOPED_TRACE(k.key);
        ExpectShown(1);
    }
    EXPECT_EQ(Lines().Text(), "line 0\r\nline 1\r\nline 2\r\n");
    EXPECT_EQ(clicks, 0);
}

TEST_F(FormTest, TypedCharactersFindTheNextLineStartingWithThem) {
    Lines().SetText("alpha\nbeta\ngamma\nBravo\nalso\n");
    Lines().SetItemIndex(0);
    const struct {
        wchar_t typed;
        int line;
    } steps[] = {{L'g', 2}, {L'b', 3}, {L'b', 1}, {L'A', 4}, {L'z', 4}};
    for (const auto& s : steps) {
        Key(WORD(towupper(s.typed)), s.typed);
        SCOPED_TRACE(char(s.typed));
        ExpectShown(s.line);
    }
    EXPECT_EQ(clicks, 4);
}

TEST_F(FormTest, OnlyTheLeftButtonPicksALineAndOnlyOnARow) {
    Fill(5);
    Lines().SetItemIndex(1);
    ClickList(WM_RBUTTONDOWN, WM_RBUTTONUP, MK_RBUTTON, RowY(3));
    ClickList(WM_MBUTTONDOWN, WM_MBUTTONUP, MK_MBUTTON, RowY(3));
    ClickList(WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON, RowY(4) + 200); // below the last row
    ExpectShown(1);
    EXPECT_EQ(clicks, 0);
    ClickList(WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON, RowY(3));
    ExpectShown(3);
    EXPECT_EQ(clicks, 1);
}

// A change far from the current line keeps the user's scrolling; a change
// that moves the current line, or a line the program picks, is scrolled to.
TEST_F(FormTest, OnlyAMovedCurrentLineIsScrolledTo) {
    Fill(1000);
    Lines().SetItemIndex(0);
    Ask(LB_SETTOPINDEX, 900);
    const LRESULT scrolled = Ask(LB_GETTOPINDEX);
    ASSERT_GT(scrolled, 0);

    Lines().Insert(500, "far below");
    Lines().Delete(600);
    Lines().Put(0, "written");
    EXPECT_EQ(Ask(LB_GETTOPINDEX), scrolled);
    {
        Batch batch(Lines());
        Lines().Exchange(700, 701);
    }
    EXPECT_EQ(Ask(LB_GETTOPINDEX), scrolled);

    Lines().Insert(0, "above"); // the current line moves to row 1
    EXPECT_LT(Ask(LB_GETTOPINDEX), 10);

    Ask(LB_SETTOPINDEX, 900);
    Lines().SetItemIndex(2);
    EXPECT_LT(Ask(LB_GETTOPINDEX), 10);
    EXPECT_EQ(clicks, 0);
}

// ---------------------------------------------------------------- buttons

TEST_F(FormTest, AButtonClicksOnReleaseInsideAndNeverKeepsTheFocus) {
    HWND b = WindowOf(button);
    ASSERT_TRUE(box->Focused());
    SendMessageW(b, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
    EXPECT_TRUE(SendMessageW(b, BM_GETSTATE, 0, 0) & BST_PUSHED) << "pressed while held";
    SendMessageW(b, WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
    EXPECT_FALSE(SendMessageW(b, BM_GETSTATE, 0, 0) & BST_PUSHED);
    EXPECT_EQ(buttonClicks, 1);
    EXPECT_TRUE(box->Focused());

    SendMessageW(b, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
    SendMessageW(b, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(10, 100));
    EXPECT_FALSE(SendMessageW(b, BM_GETSTATE, 0, 0) & BST_PUSHED) << "not pressed outside";
    SendMessageW(b, WM_LBUTTONUP, 0, MAKELPARAM(10, 100));
    EXPECT_EQ(buttonClicks, 1) << "released outside: no click";

    SetFocus(b);
    EXPECT_TRUE(box->Focused()) << "the focus goes back where it came from";
}

// ---------------------------------------------------------------- the display

TEST_F(FormTest, TheDisplayHoldsTheMouseAndGetsSignedPositions) {
    auto* image = new TImage(form);
    image->SetParent(form);
    image->SetBounds(14, 25, 641, 137);
    struct Event {
        bool down;
        TShiftState shift;
        int x, y;
    };
    std::vector<Event> events;
    image->OnMouseDown = [&](TObject*, TMouseButton, TShiftState s, int x, int y) {
        events.push_back({true, s, x, y});
    };
    image->OnMouseMove = [&](TObject*, TShiftState s, int x, int y) {
        events.push_back({false, s, x, y});
    };
    HWND w = WindowOf(image);
    SendMessageW(w, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(269, 55));
    EXPECT_EQ(GetCapture(), w);
    SendMessageW(w, WM_MOUSEMOVE, MK_RBUTTON, MAKELPARAM(WORD(-5), WORD(-700)));
    SendMessageW(w, WM_RBUTTONUP, 0, MAKELPARAM(WORD(-5), WORD(-700)));
    EXPECT_NE(GetCapture(), w);
    SendMessageW(w, WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MAKELPARAM(1, 2));
    SendMessageW(w, WM_LBUTTONUP, 0, MAKELPARAM(1, 2));
    ASSERT_EQ(events.size(), 3u);
    EXPECT_TRUE(events[0].down);
    EXPECT_EQ(events[0].shift, TShiftState{ssRight});
    EXPECT_EQ(events[0].x, 269);
    EXPECT_EQ(events[0].y, 55);
    EXPECT_FALSE(events[1].down);
    EXPECT_EQ(events[1].shift, TShiftState{ssRight});
    EXPECT_EQ(events[1].x, -5);
    EXPECT_EQ(events[1].y, -700);
    EXPECT_EQ(events[2].shift, (TShiftState{ssLeft, ssShift}));
    delete image;
}

TEST(Bitmap, RowsAreTheDibsOwnTopDown) {
    TBitmap bitmap;
    bitmap.SetPixelFormat(TPixelFormat::pf24bit);
    bitmap.SetSize(3, 2);
    bitmap.Canvas()->BrushColor = 0x0000FF; // red
    bitmap.Canvas()->FillRect({0, 0, 3, 1});
    DIBSECTION dib{};
    ASSERT_EQ(GetObjectW(DibOf(bitmap), sizeof(dib), &dib), int(sizeof(dib)));
    EXPECT_EQ(dib.dsBm.bmBits, bitmap.ScanLine(0));
    EXPECT_EQ(bitmap.ScanLine(1) - bitmap.ScanLine(0), 12) << "rows padded to 4 bytes";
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

TEST(WideText, Utf8RoundTripsAndOtherBytesAreReadInTheCodePage) {
    const struct {
        std::string utf8;
        std::wstring wide;
    } cases[] = {
        {"", L""},
        {"Z:\\tmp\\seq.txt", L"Z:\\tmp\\seq.txt"},
        {"caf\xC3\xA9 \xE2\x82\xAC", L"caf\u00E9 \u20AC"},
        {"\xF0\x9F\x93\x9E", L"\U0001F4DE"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WideFromUtf8(c.utf8), c.wide);
        EXPECT_EQ(Utf8FromWide(c.wide), c.utf8);
    }
    // A lone 0xE9 is no UTF-8: it is a letter of the code page, not nothing.
    EXPECT_EQ(WideFromUtf8("caf\xE9"), WideFromAnsi("caf\xE9"));
    EXPECT_EQ(WideFromUtf8("caf\xE9").size(), 4u);
}

} // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    TApplication application(argc, argv, {"vorkan_layer_tests", "test.layer", "1.0", nullptr, 0});
    return RUN_ALL_TESTS();
}
