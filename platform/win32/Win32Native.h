// The native objects of platform/Widgetset.h in Win32, for the layer's Win32
// sources and the tests that drive the window through its messages.
//
// <windows.h> comes first on purpose: the layer's headers must compile after
// its macros, whatever order a source includes them in.
#pragma once

#include "platform/win32/WindowsHeaders.h"

#include "platform/Clipboard.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Forms.h"
#include "platform/Graphics.h"
#include "platform/Widgetset.h"
#include "platform/win32/WideText.h"

#include <string>
#include <vector>

// A parent hands WM_COMMAND and WM_DRAWITEM back to the child they are about,
// as this message plus the original one: the child's own code answers them.
constexpr UINT kReflectedBase = WM_APP + 0x2000;

// A control's window. It is made once the control has a parent with a window
// of its own: the layout code makes a control before it places it.
class Win32Control {
public:
    Win32Control(const wchar_t* windowClass, DWORD windowStyle, DWORD windowExStyle = 0)
        : className(windowClass), style(windowStyle), exStyle(windowExStyle) {}
    // Destroys the window, unless the system did with its parent already.
    virtual ~Win32Control();
    Win32Control(const Win32Control&) = delete;
    Win32Control& operator=(const Win32Control&) = delete;

    HWND Hwnd() const { return hwnd; }
    // The name a screen reader says for the control.
    const std::wstring& AccessibleName() const { return accessibleName; }

    // The work of TNativeControl's calls.
    void PlaceIn(Win32Control* parent, bool visible);
    void MoveTo(int left, int top, int width, int height);
    void ShowChild(bool visible);
    bool HoldsFocus() const;
    void TakeFocus();
    void ShowText(const AnsiString& text);
    void Redraw(bool now);

    // True while an object destroys its window: the messages that brings
    // must not reach components that are going too.
    static bool Destroying() { return destroying_ > 0; }

    // The procedure of the windows of the layer's own classes (forms,
    // images): it hands their messages to Handle.
    static LRESULT CALLBACK ClassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

protected:
    // Makes the window as a child of `parent`, then the waiting children.
    void Make(HWND parent);
    // The window exists: subclass it, give it its contents.
    virtual void Made() {}
    // The messages of a window of the layer's own classes.
    virtual LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam) {
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
    // A system control made by Make is subclassed here: its messages go to
    // Subclassed, unless this object is destroying the window, which the
    // system then ends alone; once it is gone the window is forgotten.
    void Subclass();
    virtual LRESULT Subclassed(UINT msg, WPARAM wParam, LPARAM lParam) {
        return SystemDefault(msg, wParam, lParam);
    }
    // What the system control does with a message.
    LRESULT SystemDefault(UINT msg, WPARAM wParam, LPARAM lParam);

    const wchar_t* className;
    DWORD style;
    DWORD exStyle;
    std::wstring text;
    std::wstring accessibleName;
    int left = 0, top = 0, width = 0, height = 0;
    bool visible = true;
    // Null until made, and again once the system destroyed it.
    HWND hwnd = nullptr;

private:
    static LRESULT CALLBACK SubclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam,
                                         UINT_PTR id, DWORD_PTR data);
    void StopWaiting();
    // Controls placed in this one before it had a window, and the control
    // this one waits in.
    std::vector<Win32Control*> waiting_;
    Win32Control* waitingIn_ = nullptr;
    bool ending_ = false;
    static inline int destroying_ = 0;
};

// A native control of any kind (TNativeControl, TNativeWindow, TNativeList)
// over one Win32Control.
template <class Interface> class Win32Native : public Interface, public Win32Control {
public:
    using Win32Control::Win32Control;
    void SetParent(TNativeControl* parent, bool shown) override {
        PlaceIn(dynamic_cast<Win32Control*>(parent), shown);
    }
    void SetBounds(int l, int t, int w, int h) override { MoveTo(l, t, w, h); }
    void SetVisible(bool shown) override { ShowChild(shown); }
    bool Focused() const override { return HoldsFocus(); }
    void SetFocus() override { TakeFocus(); }
    void SetText(const AnsiString& caption) override { ShowText(caption); }
    void SetAccessibleName(const AnsiString& name) override {
        accessibleName = WideFromUtf8(name);
    }
    void Invalidate(bool now) override { Redraw(now); }
};

// A bitmap is a top-down DIB section: its bits are the bitmap's rows.
class Win32Bitmap : public TNativeBitmap {
public:
    Win32Bitmap() = default;
    ~Win32Bitmap() override;
    Win32Bitmap(const Win32Bitmap&) = delete;
    Win32Bitmap& operator=(const Win32Bitmap&) = delete;
    TPixelRows Make(int width, int height, TPixelFormat format, const uint32_t* palette) override;
    HBITMAP Dib() const { return dib_; }

private:
    HBITMAP dib_ = nullptr;
};

inline HWND WindowOf(const TNativeControl* native) {
    const auto* control = dynamic_cast<const Win32Control*>(native);
    return control ? control->Hwnd() : nullptr;
}
inline HWND WindowOf(const TControl& control) {
    return WindowOf(&control.Native());
}
inline HWND WindowOf(const TControl* control) {
    return control ? WindowOf(*control) : nullptr;
}

inline HBITMAP DibOf(const TBitmap& bitmap) {
    return static_cast<const Win32Bitmap&>(bitmap.Native()).Dib();
}

// The module the window classes are registered for.
HINSTANCE LayerInstance();
// Registers the layer's window classes once (the application does it; a
// form made without one does it itself).
void RegisterLayerClasses();
// The window classes of forms, named after the program, and of images.
const wchar_t* FormWindowClass();
const wchar_t* ImageWindowClass();

// The application's font, set by its SetFont; null before.
HFONT ApplicationFont();
// The first icon of the program's resources at the system's big or small
// icon size, or null when the program has none. Shared: never destroyed.
HICON LoadProgramIcon(bool small);
// The main form's window, or null.
HWND MainWindow();
// The window whose end ends the message loop: the main window while the
// application runs, else null.
HWND QuitWindow();

// The held modifier keys, as key events report them.
TShiftState KeyboardShift();
