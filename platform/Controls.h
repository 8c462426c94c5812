// Visual controls of the component layer. The toolkit stays behind these
// classes: no toolkit header is needed to use them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Graphics.h"
#include "platform/ListBoxStrings.h"
#include "platform/Scale.h"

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

enum class TMouseButton { mbLeft, mbRight, mbMiddle };

using TMouseEvent =
    std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;
// Key is the 16-bit virtual-key code; a handler that sets it to 0 keeps the
// control from handling the key itself.
using TKeyEvent = std::function<void(TObject* Sender, uint16_t& Key, TShiftState Shift)>;

// Virtual-key codes. A key's code is a number, not only one of these: letters
// and digits have their character's code, F1 to F24 the codes 112 to 135.
enum class TKey : uint16_t {
    None = 0,
    Back = 8,
    Tab = 9,
    Return = 13,
    Shift = 16,
    Control = 17,
    Menu = 18,
    Escape = 27,
    Space = 32,
    PageUp = 33,
    PageDown = 34,
    End = 35,
    Home = 36,
    Left = 37,
    Up = 38,
    Right = 39,
    Down = 40,
    Insert = 45,
    Delete = 46,
    F1 = 112,
    F10 = 121,
    // A key without a code of its own.
    Unknown = 0xFF,
};

class TWinControl;
class TNativeControl;

// The scale the layer's controls are shown at: every position and size they
// are given is in design pixels, and the system's coordinates count
// Factor native pixels for each (platform/Scale.h).
TScale LayerScale();

// A control shows itself through one object of the system's, its native
// control (platform/Widgetset.h), which it owns; the program never looks
// inside. The rules of the control are kept here, the system's work there.
// Its place and size are in design pixels (LayerScale).
class TControl : public TComponent {
public:
    ~TControl() override;

    void SetParent(TWinControl* parent);
    TWinControl* Parent() const { return parent_; }
    void SetBounds(int left, int top, int width, int height);
    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Visible() const { return visible_; }
    void SetVisible(bool visible);
    // The name a screen reader says for the control, on every system.
    AnsiString AccessibleName() const { return accessibleName_; }
    void SetAccessibleName(const AnsiString& name);

    TNativeControl& Native() const { return *native_; }

    // True while the window the control sits in paints itself: a control
    // drawn then is painted in the same pass.
    virtual bool Painting() const;

protected:
    explicit TControl(TComponent* Owner);
    // Made by the derived class, which is the native control's events.
    void SetNative(std::unique_ptr<TNativeControl> native);

private:
    TWinControl* parent_ = nullptr;
    bool visible_ = true;
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    AnsiString accessibleName_;
    std::unique_ptr<TNativeControl> native_;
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

// What an image's native control asks of it and tells it.
class TImageEvents {
public:
    // The picture to show from the top-left corner, or nullptr.
    virtual const TBitmap* Picture() const = 0;
    // Each pixel of the picture is shown as a square of this many native
    // pixels a side, copied, never smoothed.
    virtual int PictureScale() const = 0;
    // The mouse at a native pixel of the control.
    virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y) = 0;
    virtual void MouseMove(TShiftState shift, int x, int y) = 0;

protected:
    ~TImageEvents() = default;
};

// Shows its bitmap from the top-left corner, a pixel of it for each design
// pixel; the mouse is reported in design pixels.
class TImage : public TControl, private TImageEvents {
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
    const TBitmap* Picture() const override { return bitmap_.get(); }
    int PictureScale() const override { return LayerScale().Factor; }
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    std::unique_ptr<TBitmap> bitmap_;
};

// What a button's native control tells it: the user clicked it.
class TButtonEvents {
public:
    virtual void Clicked() = 0;

protected:
    ~TButtonEvents() = default;
};

// A push button with a text caption that never takes the keyboard focus.
class TSpeedButton : public TControl, private TButtonEvents {
public:
    explicit TSpeedButton(TComponent* Owner);
    AnsiString Caption() const { return caption_; }
    void SetCaption(const AnsiString& caption);
    // Runs OnClick as a click of the user does.
    void Click();
    TNotifyEvent OnClick;

private:
    void Clicked() override { Click(); }
    AnsiString caption_;
};

// What a list's native control asks of its list box and tells it. The
// native list reports the user's input as it comes, in rows; the list box
// decides what it does.
class TListEvents {
public:
    virtual int RowCount() const = 0;
    // The current row; -1 for none.
    virtual int CurrentRow() const = 0;
    // The rows' height in native pixels.
    virtual int RowHeight() const = 0;
    // What a row shows: the start of its line, every byte one character.
    virtual std::string_view RowText(int row) const = 0;
    // A key went down in the list: true when it is used up (by the handler
    // or by the list), false when the system may give it its own meaning.
    virtual bool KeyDown(TKey key, TShiftState shift) = 0;
    // A character typed in the list, as the byte of the list's 8-bit text,
    // at `time`: the milliseconds of the system's clock when the user typed
    // it (not when it is handled), which only matter against one another.
    virtual void Typed(unsigned char byte, TShiftState shift, uint32_t time) = 0;
    // A mouse button went down, or was double-clicked, over `row` (-1: below
    // the last row).
    virtual void PointerPressed(TMouseButton button, int row) = 0;
    // The pointer moved: over `row` (-1: below the last row) when `edge` is
    // 0, else past the top (-1) or the bottom (+1) of the rows in view;
    // `leftHeld` tells whether the left button is down.
    virtual void PointerMoved(int row, int edge, bool leftHeld) = 0;
    virtual void PointerReleased(TMouseButton button) = 0;

protected:
    ~TListEvents() = default;
};

// What a list box has told its native list of the changes to its lines,
// counted from its start: one call each. The tests' driver reads it.
struct TListChangesTold {
    int Resets = 0, Inserts = 0, Removals = 0, ChangedLines = 0;
};

// A list of text lines with one current line, shown as rows of equal height.
class TListBox : public TWinControl, private TListBoxObserver, private TListEvents {
public:
    explicit TListBox(TComponent* Owner);
    ~TListBox() override;

    TListBoxStrings* Items() const { return items_.get(); }
    // The current index; setting it scrolls the line into view and raises no OnClick.
    int ItemIndex() const { return items_->ItemIndex(); }
    void SetItemIndex(int k) { items_->SetItemIndex(k); }
    int ItemHeight() const { return itemHeight_; }
    void SetItemHeight(int height);
    const TListChangesTold& ChangesTold() const { return told_; }

    // Raised only when the user changes the current line.
    TNotifyEvent OnClick;
    // Raised for every key-down, repeats included, before the list handles the key.
    TKeyEvent OnKeyDown;

    // The most of a line a row shows: more than the widest screen holds.
    static constexpr size_t kShownChars = 4096;

private:
    // The item store's changes, for the native list.
    void BeginInsert(int i) override;
    void EndInsert() override;
    void BeginRemove(int i) override;
    void EndRemove() override;
    void BeginReset() override;
    void EndReset() override;
    void LineChanged(int i) override;
    void CurrentChanged(int index, bool reveal) override;

    int RowCount() const override { return items_->Count(); }
    int CurrentRow() const override { return items_->ItemIndex(); }
    int RowHeight() const override { return LayerScale().Native(itemHeight_); }
    std::string_view RowText(int row) const override;
    bool KeyDown(TKey key, TShiftState shift) override;
    void Typed(unsigned char byte, TShiftState shift, uint32_t time) override;
    void PointerPressed(TMouseButton button, int row) override;
    void PointerMoved(int row, int edge, bool leftHeld) override;
    void PointerReleased(TMouseButton button) override;

    // The user made `row` current: it is shown, and OnClick runs when it
    // was not current already.
    void UserPicks(int row);
    // The line a typed character leads to; -1 for none.
    int Sought(unsigned char byte, uint32_t time);
    class TNativeList& List() const;

    std::unique_ptr<TListBoxStrings> items_;
    int itemHeight_ = 16;
    int changedAt_ = 0;
    TListChangesTold told_;
    // The left button is held since it went down in the list.
    bool dragging_ = false;
    // The character the key that went down last types is not the list's:
    // the handler took the key, or failed.
    bool keyTaken_ = false;
    // Typed search: characters typed in quick succession make one prefix.
    std::string typed_;
    bool typedBefore_ = false;
    uint32_t typedAt_ = 0;
};

// Runs an event handler. An exception that leaves it goes to the handler
// error hook and the program goes on.
void CallHandler(const std::function<void()>& handler);

// Where the exceptions of event handlers go: the application sets its
// exception display here when it starts and clears it when it ends. With no
// hook set such an error is dropped.
using THandlerErrorHook = void (*)(const Exception& e);
void SetHandlerErrorHook(THandlerErrorHook hook);
