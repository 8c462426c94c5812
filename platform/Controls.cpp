// The controls' rules, over their native controls (platform/Widgetset.h).
#include "platform/Controls.h"

#include "platform/Widgetset.h"

// ---------------------------------------------------------------- scale

// The factor is the system's fact, settled when the application starts.
TScale LayerScale() {
    return TScale{NativeScaleFactor()};
}

// ---------------------------------------------------------------- TControl

TControl::TControl(TComponent* Owner) : TComponent(Owner) {}

TControl::~TControl() = default;

void TControl::SetNative(std::unique_ptr<TNativeControl> native) {
    native_ = std::move(native);
}

void TControl::SetParent(TWinControl* parent) {
    parent_ = parent;
    native_->SetParent(parent ? &parent->Native() : nullptr, visible_ && parent);
}

void TControl::SetBounds(int left, int top, int width, int height) {
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    const TScale scale = LayerScale();
    native_->SetBounds(scale.Native(left), scale.Native(top), scale.Native(width),
                       scale.Native(height));
}

void TControl::SetAccessibleName(const AnsiString& name) {
    accessibleName_ = name;
    native_->SetAccessibleName(name);
}

bool TControl::Painting() const {
    return parent_ && parent_->Painting();
}

// A control taken out of its window is hidden until it is placed again.
void TControl::SetVisible(bool visible) {
    visible_ = visible;
    if (parent_)
        native_->SetVisible(visible);
}

bool TWinControl::Focused() const {
    return Native().Focused();
}

void TWinControl::SetFocus() {
    Native().SetFocus();
}

// ---------------------------------------------------------------- TGroupBox

TGroupBox::TGroupBox(TComponent* Owner) : TWinControl(Owner) {
    SetNative(MakeNativeGroupBox());
}

// ---------------------------------------------------------------- TImage

TImage::TImage(TComponent* Owner) : TControl(Owner) {
    SetNative(MakeNativeImage(*this));
}

// The native control goes first: it may paint the picture until it goes.
TImage::~TImage() {
    SetNative(nullptr);
}

void TImage::SetBitmap(std::unique_ptr<TBitmap> bitmap) {
    bitmap_ = std::move(bitmap);
    if (AutoSize && bitmap_)
        SetBounds(Left(), Top(), bitmap_->Width(), bitmap_->Height());
    Native().Invalidate(false);
}

// Inside the window's own paint the control is painted in the same pass.
void TImage::Repaint() {
    Native().Invalidate(!Painting());
}

// The handlers hear the design pixel the native one lies in: at any scale
// a point of a segment hits that segment.
void TImage::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    const TScale scale = LayerScale();
    if (OnMouseDown)
        CallHandler([&] { OnMouseDown(this, button, shift, scale.Design(x), scale.Design(y)); });
}

void TImage::MouseMove(TShiftState shift, int x, int y) {
    const TScale scale = LayerScale();
    if (OnMouseMove)
        CallHandler([&] { OnMouseMove(this, shift, scale.Design(x), scale.Design(y)); });
}

// ---------------------------------------------------------------- TSpeedButton

TSpeedButton::TSpeedButton(TComponent* Owner) : TControl(Owner) {
    SetNative(MakeNativeButton(*this));
}

void TSpeedButton::SetCaption(const AnsiString& caption) {
    caption_ = caption;
    Native().SetText(caption);
}

void TSpeedButton::Click() {
    if (OnClick)
        CallHandler([this] { OnClick(this); });
}
