// What the layer's objects are in Win32: for the layer's Win32 sources and
// tests that drive the window through its messages.
//
// The layer's headers come first: they name constants (VK_..., MB_..., ID...)
// and a member (TApplication::MessageBox) that <windows.h> defines as macros.
// Declared before the macros exist, they keep their own names; afterwards the
// macros stand for the same values.
#pragma once

#include "platform/Clipboard.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Forms.h"
#include "platform/Graphics.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#undef MessageBox

#include <string>
#include <vector>

// A parent hands WM_COMMAND and WM_DRAWITEM back to the child they are about,
// as this message plus the original one: the child's own code answers them.
constexpr UINT kReflectedBase = WM_APP + 0x2000;

// A control is one window. Its window is made once it has a parent with a
// window of its own: the layout code makes a control before it places it.
struct TControl::Native {
    Native(const wchar_t* windowClass, DWORD windowStyle, DWORD windowExStyle = 0)
        : className(windowClass), style(windowStyle), exStyle(windowExStyle) {}
    virtual ~Native();
    Native(const Native&) = delete;
    Native& operator=(const Native&) = delete;

    // Makes the window as a child of `parent`, then the waiting children.
    void Make(HWND parent, bool visible);
    // The window exists: subclass it, give it its contents.
    virtual void Made() {}
    // The messages of a window of the layer's own classes.
    virtual LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam) {
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }

    const wchar_t* className;
    DWORD style;
    DWORD exStyle;
    std::wstring text;
    int left = 0, top = 0, width = 0, height = 0;
    // Null until made, and again once the system destroyed it.
    HWND hwnd = nullptr;
    // Controls placed in this one before it had a window, and the control
    // this one waits in.
    std::vector<TControl*> waiting;
    Native* waitingIn = nullptr;
    void StopWaiting();
};

struct TBitmap::Native {
    Native() = default;
    ~Native();
    Native(const Native&) = delete;
    Native& operator=(const Native&) = delete;
    // A top-down DIB section: its bits are the bitmap's rows.
    HBITMAP dib = nullptr;
    void* bits = nullptr;
    int stride = 0;
};

inline HWND WindowOf(const TControl& control) {
    return control.Toolkit().hwnd;
}
inline HWND WindowOf(const TControl* control) {
    return control ? WindowOf(*control) : nullptr;
}

inline HBITMAP DibOf(const TBitmap& bitmap) {
    return bitmap.Toolkit().dib;
}

// The module the window classes are registered for.
HINSTANCE LayerInstance();
// Registers the layer's window classes once (TApplication does it; a form
// made without one does it itself).
void RegisterLayerClasses();
// The window class of forms, named after the program.
const wchar_t* FormWindowClass();
// The window class of images, and its procedure.
const wchar_t* ImageWindowClass();
LRESULT CALLBACK ImageWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK FormWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// The application's font, made by TApplication::SetFont; null before.
HFONT ApplicationFont();
// The first icon of the program's resources at the system's big or small
// icon size, or null when the program has none. Shared: never destroyed.
HICON LoadProgramIcon(bool small);
// The main form's window, or null.
HWND MainWindow();

// The held modifier keys, as key events report them.
TShiftState KeyboardShift();
