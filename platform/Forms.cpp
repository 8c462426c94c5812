// Forms: top-level windows with a fixed client area, over the system's
// native window (platform/Widgetset.h).
#include "platform/Forms.h"

#include "platform/Widgetset.h"

TForm::TForm(TComponent* Owner) : TWinControl(Owner) {
    SetNative(MakeNativeWindow(*this));
}

// The components go while the window still is: their windows are in it.
TForm::~TForm() {
    DestroyComponents();
}

TNativeWindow& TForm::Window() const {
    return static_cast<TNativeWindow&>(Native());
}

void TForm::SetCaption(const AnsiString& caption) {
    caption_ = caption;
    Window().SetText(caption);
}

// The client area is given and told in design pixels.
int TForm::ClientWidth() const {
    return LayerScale().Design(Window().ClientWidth());
}
int TForm::ClientHeight() const {
    return LayerScale().Design(Window().ClientHeight());
}
void TForm::SetClientSize(int width, int height) {
    const TScale scale = LayerScale();
    Window().SetClientSize(scale.Native(width), scale.Native(height));
}
void TForm::SetBorder(TBorderStyle style) {
    Window().SetBorder(style);
}
void TForm::SetIcon(const TBitmap& icon) {
    Window().SetIcon(icon);
}
void TForm::SetColorButtonFace() {
    Window().SetColorButtonFace();
}

void TForm::Show() {
    Window().Show(Position == TPosition::poDesktopCenter);
    RestoreFocus();
}

void TForm::Close() {
    Window().Close();
}

void TForm::RestoreFocus() {
    if (!Window().Shown())
        return;
    Window().Activate();
    if (ActiveControl && !ActiveControl->Focused())
        ActiveControl->SetFocus();
}

void TForm::DoCreate() {
    if (OnCreate)
        OnCreate(this);
}

// An error in the paint is shown once the paint is over, as a handler's is:
// a modal box cannot open inside it.
void TForm::Paint() {
    if (!OnPaint)
        return;
    painting_ = true;
    try {
        OnPaint(this);
    } catch (...) {
        Later([error = CurrentException()] { throw error; });
    }
    painting_ = false;
}

// Work put off runs under the handler guard, as every handler does, on
// every system: nothing it throws reaches the system's message loop.
void TForm::Later(std::function<void()> work) {
    Window().Later([work = std::move(work)] { CallHandler(work); });
}

// The focus goes back to the control that had it, not to the window.
bool TForm::Activated() {
    if (!ActiveControl)
        return false;
    if (!ActiveControl->Focused())
        ActiveControl->SetFocus();
    return true;
}
