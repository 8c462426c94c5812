// The application: window classes, the font, the message loop, and message
// boxes.
#include "platform/win32/Win32Native.h"

#include <commctrl.h>

#include <utility>

#include "platform/win32/WideText.h"

namespace {

// The font of the one application, while it exists.
HFONT* applicationFont = nullptr;
// The main window while the message loop runs.
HWND quitWindow = nullptr;
// The native pixels of a design pixel: the system's resolution over 96 once
// the program follows it, 1 while the system enlarges the program itself.
int nativeScale = 1;

// user32's calls for the screen's resolution, of Windows 10 1607 and later:
// looked up, so that an older system keeps enlarging the program itself.
using SetDpiContextCall = HANDLE(WINAPI*)(HANDLE);
using SetProcessDpiContextCall = BOOL(WINAPI*)(HANDLE);
using DpiForSystemCall = UINT(WINAPI*)();
// DPI_AWARENESS_CONTEXT_SYSTEM_AWARE: drawn at the system's resolution.
const HANDLE kSystemAware = reinterpret_cast<HANDLE>(-2);

template <class Call> Call User32Call(const char* name) {
    return reinterpret_cast<Call>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), name)));
}

// The scale the desktop is set to, as a program that follows the system's
// resolution sees it; asked on this thread alone, which then goes back to
// what it was.
TDesktopScale SystemScale() {
    const auto setThread = User32Call<SetDpiContextCall>("SetThreadDpiAwarenessContext");
    const auto dpiForSystem = User32Call<DpiForSystemCall>("GetDpiForSystem");
    if (!setThread || !dpiForSystem)
        return std::nullopt;
    const HANDLE previous = setThread(kSystemAware);
    if (!previous)
        return std::nullopt;
    const UINT dpi = dpiForSystem();
    setThread(previous);
    return dpi / 96.0;
}

// Chosen once, before the first window: at a whole scale above 1 the program
// follows the system's resolution and draws itself at that factor, crisp;
// at any other the system enlarges it as a picture, as it always did. The
// factor is then the resolution the system gives the program: 96 while it
// enlarges the program itself. (Wine enlarges no program and gives every
// one the screen's resolution: the program draws itself at a whole scale
// there, and at 1 elsewhere.)
void ChooseScale() {
    const auto dpiForSystem = User32Call<DpiForSystemCall>("GetDpiForSystem");
    if (!dpiForSystem)
        return;
    const auto setProcess = User32Call<SetProcessDpiContextCall>("SetProcessDpiAwarenessContext");
    if (setProcess && DrawsOwnScale(SystemScale()))
        setProcess(kSystemAware);
    nativeScale = WholeScale(dpiForSystem() / 96.0);
}

std::wstring FormClassName() {
    const AnsiString& name = ProgramIdentity().Name;
    return name.empty() ? L"LayerForm" : WideFromUtf8(name);
}

std::wstring ImageClassName() {
    return FormClassName() + L".Image";
}

BOOL CALLBACK FirstName(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR found) {
    auto* result = reinterpret_cast<std::wstring*>(found);
    *result = IS_INTRESOURCE(name) ? L"#" + std::to_wstring(uintptr_t(name)) : std::wstring(name);
    return FALSE;
}

// The first icon of the program's resources (the one the system shows for
// the program file), at the size the system uses for `metric`; null when
// there is none.
HICON ProgramIcon(int widthMetric, int heightMetric) {
    std::wstring name;
    EnumResourceNamesW(LayerInstance(), MAKEINTRESOURCEW(14) /* RT_GROUP_ICON */, FirstName,
                       LONG_PTR(&name));
    if (name.empty())
        return nullptr;
    const LPCWSTR id = name[0] == L'#' ? MAKEINTRESOURCEW(std::stoi(name.substr(1))) : name.c_str();
    return HICON(LoadImageW(LayerInstance(), id, IMAGE_ICON, GetSystemMetrics(widthMetric),
                            GetSystemMetrics(heightMetric), LR_SHARED));
}

BOOL CALLBACK SetFontOf(HWND child, LPARAM font) {
    SendMessageW(child, WM_SETFONT, WPARAM(font), TRUE);
    return TRUE;
}

class Win32Application : public TNativeApplication {
public:
    Win32Application() {
        ChooseScale();
        INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
        InitCommonControlsEx(&controls);
        applicationFont = &font_;
        RegisterLayerClasses();
    }
    ~Win32Application() override {
        if (applicationFont == &font_)
            applicationFont = nullptr;
        if (font_)
            DeleteObject(font_);
    }

    // Ends when the main window is destroyed: it posts the quit message.
    void Run() override {
        const HWND previous = std::exchange(quitWindow, MainWindow());
        if (quitWindow) {
            MSG msg;
            while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
        }
        quitWindow = previous;
    }

    // Windows has the font; a control made later gets it when it is made.
    void SetFont(const TFontChoice& wanted) override {
        HFONT font = CreateFontW(-wanted.PixelHeight, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                                 DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                                 DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                                 WideFromUtf8(wanted.Name).c_str());
        if (!font)
            return;
        HFONT old = std::exchange(font_, font);
        if (HWND main = MainWindow())
            EnumChildWindows(main, SetFontOf, LPARAM(font));
        if (old)
            DeleteObject(old);
    }

private:
    HFONT font_ = nullptr;
};

} // namespace

int NativeScaleFactor() {
    return nativeScale;
}

HINSTANCE LayerInstance() {
    return GetModuleHandleW(nullptr);
}

HFONT ApplicationFont() {
    return applicationFont ? *applicationFont : nullptr;
}

HWND MainWindow() {
    return Application && Application->MainForm() ? WindowOf(Application->MainForm()) : nullptr;
}

HWND QuitWindow() {
    return quitWindow;
}

HICON LoadProgramIcon(bool small) {
    return small ? ProgramIcon(SM_CXSMICON, SM_CYSMICON) : ProgramIcon(SM_CXICON, SM_CYICON);
}

// The class names are read once, when the program has said who it is, and
// live as long as the classes.
const wchar_t* FormWindowClass() {
    static const std::wstring name = FormClassName();
    return name.c_str();
}

const wchar_t* ImageWindowClass() {
    static const std::wstring name = ImageClassName();
    return name.c_str();
}

void RegisterLayerClasses() {
    const HINSTANCE instance = LayerInstance();
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof(existing);
    if (GetClassInfoExW(instance, FormWindowClass(), &existing))
        return;
    WNDCLASSEXW form{};
    form.cbSize = sizeof(form);
    form.lpfnWndProc = Win32Control::ClassProc;
    form.hInstance = instance;
    form.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512) /* IDC_ARROW */);
    form.hIcon = ProgramIcon(SM_CXICON, SM_CYICON);
    form.hIconSm = ProgramIcon(SM_CXSMICON, SM_CYSMICON);
    form.lpszClassName = FormWindowClass();
    RegisterClassExW(&form);

    WNDCLASSEXW image{};
    image.cbSize = sizeof(image);
    image.lpfnWndProc = Win32Control::ClassProc;
    image.hInstance = instance;
    image.hCursor = form.hCursor;
    image.lpszClassName = ImageWindowClass();
    RegisterClassExW(&image);
}

std::unique_ptr<TNativeApplication> MakeNativeApplication(int& /*argc*/, char** /*argv*/) {
    return std::make_unique<Win32Application>();
}

// A modal box. A mouse capture held by a control (a drag on the display)
// would keep the box from the mouse.
TBoxAnswer NativeShowBox(TNativeWindow* owner, const AnsiString& text, const AnsiString& caption,
                         TBoxButtons buttons, TBoxIcon icon) {
    if (HWND captured = GetCapture(); captured && GetWindowThreadProcessId(captured, nullptr) ==
                                                      GetCurrentThreadId())
        ReleaseCapture();
    const bool yesNo = buttons == TBoxButtons::YesNo;
    UINT style = yesNo ? MB_YESNO | MB_DEFBUTTON1 : MB_OK;
    if (icon == TBoxIcon::Error)
        style |= MB_ICONERROR;
    const int answer = MessageBoxW(WindowOf(owner), WideFromUtf8(text).c_str(),
                                   WideFromUtf8(caption).c_str(), style);
    if (!yesNo)
        return TBoxAnswer::Ok;
    return answer == IDYES ? TBoxAnswer::Yes : TBoxAnswer::No;
}

namespace {
HCURSOR cursorBeforeWait = nullptr;
} // namespace

// The thread's cursor: no message is handled while the work runs, so no
// WM_SETCURSOR puts the window's own cursor back before it is given back.
void NativeShowWaitCursor(bool shown) {
    const HCURSOR wait = LoadCursorW(nullptr, MAKEINTRESOURCEW(32514) /* IDC_WAIT */);
    const HCURSOR arrow = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512) /* IDC_ARROW */);
    if (shown)
        cursorBeforeWait = SetCursor(wait);
    else
        SetCursor(cursorBeforeWait && cursorBeforeWait != wait ? cursorBeforeWait : arrow);
}
