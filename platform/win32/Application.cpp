// The application object: window classes, the font, the message loop, the
// exception display and message boxes.
#include "platform/win32/Win32Native.h"

#include <commctrl.h>

#include <utility>

#include "platform/win32/WideText.h"

TApplication* Application = nullptr;

struct TApplication::Toolkit {
    ~Toolkit() {
        if (font)
            DeleteObject(font);
    }
    HFONT font = nullptr;
};

namespace {

// The font of the one application, while it exists.
HFONT* applicationFont = nullptr;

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

} // namespace

HINSTANCE LayerInstance() {
    return GetModuleHandleW(nullptr);
}

HFONT ApplicationFont() {
    return applicationFont ? *applicationFont : nullptr;
}

HWND MainWindow() {
    return Application && Application->MainForm() ? WindowOf(Application->MainForm()) : nullptr;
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
    form.lpfnWndProc = FormWindowProc;
    form.hInstance = instance;
    form.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512) /* IDC_ARROW */);
    form.hIcon = ProgramIcon(SM_CXICON, SM_CYICON);
    form.hIconSm = ProgramIcon(SM_CXSMICON, SM_CYSMICON);
    form.lpszClassName = FormWindowClass();
    RegisterClassExW(&form);

    WNDCLASSEXW image{};
    image.cbSize = sizeof(image);
    image.lpfnWndProc = ImageWindowProc;
    image.hInstance = instance;
    image.hCursor = form.hCursor;
    image.lpszClassName = ImageWindowClass();
    RegisterClassExW(&image);
}

TApplication::TApplication(int& /*argc*/, char** /*argv*/, TProgramIdentity identity)
    : TComponent(nullptr), toolkit_(std::make_unique<Toolkit>()) {
    SetProgramIdentity(std::move(identity));
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    applicationFont = &toolkit_->font;
    RegisterLayerClasses();
    Start();
}

TApplication::~TApplication() {
    DestroyComponents();
    End();
    if (applicationFont == &toolkit_->font)
        applicationFont = nullptr;
}

// Ends when the main form's window is destroyed (it posts the quit message).
void TApplication::Run() {
    if (!mainForm_)
        return;
    mainForm_->Show();
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

AnsiString ExceptionDisplayText(const AnsiString& message) {
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.')
        return message + ".";
    return message;
}

namespace {

// A modal box owned by the main window. A mouse capture held by a control
// (a drag on the display) would keep the box from the mouse.
int ShowBox(const AnsiString& text, const AnsiString& caption, UINT style) {
    if (HWND captured = GetCapture(); captured && GetWindowThreadProcessId(captured, nullptr) ==
                                                      GetCurrentThreadId())
        ReleaseCapture();
    return MessageBoxW(MainWindow(), WideFromUtf8(text).c_str(), WideFromUtf8(caption).c_str(),
                       style);
}

} // namespace

void TApplication::ShowException(const Exception& e) {
    if (OnException) {
        OnException(e);
        return;
    }
    ShowBox(ExceptionDisplayText(e.Message()), Title, MB_ICONERROR | MB_OK);
    ModalEnded();
}

int TApplication::MessageBox(const AnsiString& text, const AnsiString& caption, unsigned flags) {
    if (OnMessageBox)
        return OnMessageBox(text, caption, flags);
    const bool yesNo = (flags & 0xF) == MB_YESNO;
    UINT style = yesNo ? MB_YESNO | MB_DEFBUTTON1 : MB_OK;
    if (flags & MB_ICONERROR)
        style |= MB_ICONERROR;
    const int answer = ShowBox(text, caption, style);
    ModalEnded();
    if (!yesNo)
        return IDOK;
    return answer == IDYES ? IDYES : IDNO;
}

namespace {

BOOL CALLBACK SetFontOf(HWND child, LPARAM font) {
    SendMessageW(child, WM_SETFONT, WPARAM(font), TRUE);
    return TRUE;
}

} // namespace

// Windows has the font; a control made later gets it when it is made.
void TApplication::SetFont(const TFontChoice& wanted) {
    HFONT font = CreateFontW(-wanted.PixelHeight, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                             DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                             DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                             WideFromUtf8(wanted.Name).c_str());
    if (!font)
        return;
    HFONT old = std::exchange(toolkit_->font, font);
    if (HWND main = MainWindow())
        EnumChildWindows(main, SetFontOf, LPARAM(font));
    if (old)
        DeleteObject(old);
}

void TApplication::ModalEnded() {
    if (mainForm_)
        mainForm_->RestoreFocus();
}

HICON LoadProgramIcon(bool small) {
    return small ? ProgramIcon(SM_CXSMICON, SM_CYSMICON) : ProgramIcon(SM_CXICON, SM_CYICON);
}
