// The least a Win32 program does to show a window like VORKAN's: the same
// styles, client size and place, a button-face background, and nothing in
// it. The start-up benchmark measures VORKAN against this.
//
// Built with VORKAN_BARE_CONTROLS (vorkan_bare_controls.exe), it also has
// what VORKAN's window is made of, as Windows makes it, and nothing of the
// program's own: its resources (icon and manifest, so common controls 6),
// the common controls started, the window's font, and the 22 native windows
// of VORKAN's form at their places: the group box, the display image and the
// two hidden images inside it, the owner-drawn no-data list box and the 17
// push buttons with their captions.
#include <windows.h>

#ifdef VORKAN_BARE_CONTROLS
#include <commctrl.h>
#endif

namespace {

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

#ifdef VORKAN_BARE_CONTROLS

struct Child {
    const wchar_t* className;
    const wchar_t* text;
    DWORD style, exStyle;
    int left, top, width, height;
    bool inGroup, visible;
};

constexpr wchar_t kImageClass[] = L"BareWindow.Image";
constexpr DWORD kListStyle = LBS_NODATA | LBS_OWNERDRAWFIXED | LBS_NOINTEGRALHEIGHT | LBS_NOTIFY |
                             WS_VSCROLL | WS_TABSTOP;

// VORKAN's form (app/FormLayout.cpp), in its order of creation.
constexpr Child kChildren[] = {
    {L"BUTTON", L"", BS_GROUPBOX | WS_CLIPCHILDREN, 0, 2, 1, 665, 169, false, true},
    {kImageClass, L"", 0, 0, 12, 24, 641, 137, true, true},
    {kImageClass, L"", 0, 0, 48, 48, 405, 70, true, false},
    {kImageClass, L"", 0, 0, 512, 48, 45, 70, true, false},
    {L"LISTBOX", L"", kListStyle, WS_EX_CLIENTEDGE, 8, 176, 465, 430, false, true},
    {L"BUTTON", L"Load", BS_PUSHBUTTON, 0, 479, 176, 50, 22, false, true},
    {L"BUTTON", L"Save", BS_PUSHBUTTON, 0, 535, 176, 50, 22, false, true},
    {L"BUTTON", L"Clear", BS_PUSHBUTTON, 0, 591, 176, 50, 22, false, true},
    {L"BUTTON", L"Merge", BS_PUSHBUTTON, 0, 479, 204, 50, 22, false, true},
    {L"BUTTON", L"Clipboard", BS_PUSHBUTTON, 0, 479, 248, 80, 22, false, true},
    {L"BUTTON", L"<", BS_PUSHBUTTON, 0, 591, 248, 24, 22, false, true},
    {L"BUTTON", L">", BS_PUSHBUTTON, 0, 618, 248, 23, 22, false, true},
    {L"BUTTON", L"Ins", BS_PUSHBUTTON, 0, 479, 296, 50, 22, false, true},
    {L"BUTTON", L"Dup", BS_PUSHBUTTON, 0, 535, 296, 50, 22, false, true},
    {L"BUTTON", L"Del", BS_PUSHBUTTON, 0, 591, 296, 50, 22, false, true},
    {L"BUTTON", L"Up", BS_PUSHBUTTON, 0, 479, 336, 50, 22, false, true},
    {L"BUTTON", L"Down", BS_PUSHBUTTON, 0, 535, 336, 50, 22, false, true},
    {L"BUTTON", L"Roll L", BS_PUSHBUTTON, 0, 479, 400, 50, 22, false, true},
    {L"BUTTON", L"Roll R", BS_PUSHBUTTON, 0, 535, 400, 50, 22, false, true},
    {L"BUTTON", L"List U", BS_PUSHBUTTON, 0, 479, 440, 50, 22, false, true},
    {L"BUTTON", L"List D", BS_PUSHBUTTON, 0, 535, 440, 50, 22, false, true},
    {L"BUTTON", L"Reverse", BS_PUSHBUTTON, 0, 479, 480, 80, 22, false, true},
};

HICON ProgramIcon(HINSTANCE instance, int widthMetric, int heightMetric) {
    return HICON(LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON,
                            GetSystemMetrics(widthMetric), GetSystemMetrics(heightMetric),
                            LR_SHARED));
}

bool MakeChildren(HINSTANCE instance, HWND window) {
    WNDCLASSEXW image{};
    image.cbSize = sizeof image;
    image.lpfnWndProc = DefWindowProcW;
    image.hInstance = instance;
    image.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
    image.lpszClassName = kImageClass;
    if (RegisterClassExW(&image) == 0) return false;
    HFONT font = CreateFontW(-13, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                             DEFAULT_PITCH | FF_DONTCARE, L"Tahoma");
    HWND group = nullptr;
    for (const Child& c : kChildren) {
        const DWORD style = c.style | WS_CHILD | WS_CLIPSIBLINGS | (c.visible ? WS_VISIBLE : 0);
        HWND child = CreateWindowExW(c.exStyle, c.className, c.text, style, c.left, c.top, c.width,
                                     c.height, c.inGroup ? group : window, nullptr, instance,
                                     nullptr);
        if (child == nullptr) return false;
        if (group == nullptr) group = child;
        SendMessageW(child, WM_SETFONT, WPARAM(font), FALSE);
    }
    return true;
}

#endif

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
#ifdef VORKAN_BARE_CONTROLS
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
#endif
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = L"BareWindow";
#ifdef VORKAN_BARE_CONTROLS
    windowClass.hIcon = ProgramIcon(instance, SM_CXICON, SM_CYICON);
    windowClass.hIconSm = ProgramIcon(instance, SM_CXSMICON, SM_CYSMICON);
    const DWORD clipChildren = WS_CLIPCHILDREN;
#else
    const DWORD clipChildren = 0;
#endif
    if (RegisterClassExW(&windowClass) == 0) return 1;

    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | clipChildren;
    RECT frame{0, 0, 671, 614};
    AdjustWindowRectEx(&frame, style, FALSE, 0);
    const int width = frame.right - frame.left, height = frame.bottom - frame.top;
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    HWND window = CreateWindowExW(0, windowClass.lpszClassName, L"Bare window", style,
                                  work.left + (work.right - work.left - width) / 2,
                                  work.top + (work.bottom - work.top - height) / 2, width,
                                  height, nullptr, nullptr, instance, nullptr);
    if (window == nullptr) return 1;
#ifdef VORKAN_BARE_CONTROLS
    if (!MakeChildren(instance, window)) return 1;
#endif
    ShowWindow(window, show);
    UpdateWindow(window);

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}
