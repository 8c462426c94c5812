// Visual controls of the component layer. The toolkit stays behind these
// classes: no toolkit header is needed to use them.
#pragma once

#include <cstdint>

#include "platform/Graphics.h"
#include "platform/ListBoxStrings.h"

enum TShiftFlag : uint8_t { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle };

// The set of held modifier keys and mouse buttons of an input event.
class TShiftState {
public:
    TShiftState() = default;
    TShiftState(std::initializer_list<TShiftFlag> flags) {
        for (auto f : flags)
            *this << f;
    }
    bool Contains(TShiftFlag f) const { return bits_ & (1u << f); }
    TShiftState& operator<<(TShiftFlag f) {
        bits_ |= uint8_t(1u << f);
        return *this;
    }
    bool operator==(const TShiftState&) const = default;

private:
    uint8_t bits_ = 0;
};

enum TMouseButton { mbLeft, mbRight, mbMiddle };

using TMouseEvent =
    std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;
// Key is the 16-bit virtual-key code; a handler that sets it to 0 keeps the
// control from handling the key itself.
using TKeyEvent = std::function<void(TObject* Sender, uint16_t& Key, TShiftState Shift)>;

// Virtual-key codes of the keys the program looks at.
inline constexpr uint16_t VK_PRIOR = 33, VK_NEXT = 34, VK_END = 35, VK_HOME = 36, VK_LEFT = 37,
                          VK_UP = 38, VK_RIGHT = 39, VK_DOWN = 40, VK_INSERT = 45, VK_DELETE = 46;

class TWinControl;

// A control shows itself through one object of the toolkit, which it owns.
// What that object is, each implementation of the layer says in its own
// `TControl::Native`; the program never looks inside.
class TControl : public TComponent {
public:
    struct Native;

    ~TControl() override;

    void SetParent(TWinControl* parent);
    TWinControl* Parent() const { return parent_; }
    void SetBounds(int left, int top, int width, int height);
    int Width() const;
    int Height() const;
    bool Visible() const { return visible_; }
    void SetVisible(bool visible);

    Native& Toolkit() const { return *native_; }

    // True while the window the control sits in paints itself: a control
    // drawn then is painted in the same pass.
    virtual bool Painting() const;

protected:
    TControl(TComponent* Owner, std::unique_ptr<Native> native);

private:
    TWinControl* parent_ = nullptr;
    bool visible_ = true;
    std::unique_ptr<Native> native_;
};

class TWinControl : public TControl {
public:
    bool Focused() const;
    void SetFocus();

protected:
    using TControl::TControl;
};

class TGroupBox : public TWinControl {
public:
    explicit TGroupBox(TComponent* Owner);
};

// Shows its bitmap unscaled from the top-left corner.
class TImage : public TControl {
public:
    explicit TImage(TComponent* Owner);
    ~TImage() override;

    TBitmap* Bitmap() const { return bitmap_.get(); }
    // The image takes the bitmap; with AutoSize on it takes the bitmap's size too.
    void SetBitmap(std::unique_ptr<TBitmap> bitmap);
    // The canvas of the bitmap.
    TCanvas* Canvas() const { return bitmap_ ? bitmap_->Canvas() : nullptr; }
    // Redraws the control on the screen before it returns.
    void Repaint();
    bool AutoSize = false;

    TMouseEvent OnMouseDown;
    TMouseMoveEvent OnMouseMove;

private:
    std::unique_ptr<TBitmap> bitmap_;
};

// A push button with a text caption that never takes the keyboard focus.
class TSpeedButton : public TControl {
public:
    explicit TSpeedButton(TComponent* Owner);
    AnsiString Caption() const;
    void SetCaption(const AnsiString& caption);
    // Runs OnClick as a click of the user does.
    void Click();
    TNotifyEvent OnClick;
};

// A list of text lines with one current line, shown as rows of equal height.
class TListBox : public TWinControl {
public:
    explicit TListBox(TComponent* Owner);
    ~TListBox() override;

    TListBoxStrings* Items() const { return items_.get(); }
    // The current index; setting it scrolls the line into view and raises no OnClick.
    int ItemIndex() const { return items_->ItemIndex(); }
    void SetItemIndex(int k) { items_->SetItemIndex(k); }
    int ItemHeight() const { return itemHeight_; }
    void SetItemHeight(int height);

    // Raised only when the user changes the current line.
    TNotifyEvent OnClick;
    // Raised for every key-down, repeats included, before the list handles the key.
    TKeyEvent OnKeyDown;

private:
    std::unique_ptr<TListBoxStrings> items_;
    int itemHeight_ = 16;
    class View;
    class Model;
    View* view_;
    std::unique_ptr<Model> model_;
};

// Runs an event handler. An exception that leaves it goes to the handler
// error hook and the program goes on.
void CallHandler(const std::function<void()>& handler);

// Where the exceptions of event handlers go: the application sets its
// exception display here when it starts and clears it when it ends. With no
// hook set such an error is dropped.
using THandlerErrorHook = void (*)(const Exception& e);
void SetHandlerErrorHook(THandlerErrorHook hook);
