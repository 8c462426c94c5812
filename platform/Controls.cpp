#include "platform/Controls.h"

#include <QGroupBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include "platform/InputEvents.h"

// ---------------------------------------------------------------- handlers

namespace {

THandlerErrorHook handlerErrorHook = nullptr;

} // namespace

void SetHandlerErrorHook(THandlerErrorHook hook) {
    handlerErrorHook = hook;
}

void CallHandler(const std::function<void()>& handler) {
    try {
        handler();
    } catch (...) {
        if (handlerErrorHook)
            handlerErrorHook(CurrentException());
    }
}

// ---------------------------------------------------------------- TControl

struct TControl::Holder {
    QPointer<QWidget> widget;
};

TControl::TControl(TComponent* Owner, QWidget* widget)
    : TComponent(Owner), holder_(std::make_unique<Holder>()) {
    holder_->widget = widget;
}

TControl::~TControl() {
    delete holder_->widget.data(); // may already be gone with its parent
}

QWidget* TControl::Widget() const {
    return holder_->widget.data();
}

void TControl::SetParent(TWinControl* parent) {
    parent_ = parent;
    Widget()->setParent(parent ? parent->Widget() : nullptr);
    Widget()->setVisible(visible_ && parent);
}

void TControl::SetBounds(int left, int top, int width, int height) {
    Widget()->setGeometry(left, top, width, height);
}

int TControl::Width() const {
    return Widget()->width();
}
int TControl::Height() const {
    return Widget()->height();
}

bool TControl::Painting() const {
    return parent_ && parent_->Painting();
}

void TControl::SetVisible(bool visible) {
    visible_ = visible;
    if (parent_)
        Widget()->setVisible(visible);
}

bool TWinControl::Focused() const {
    return Widget()->hasFocus();
}
void TWinControl::SetFocus() {
    Widget()->setFocus(Qt::OtherFocusReason);
}

// ---------------------------------------------------------------- TGroupBox

TGroupBox::TGroupBox(TComponent* Owner) : TWinControl(Owner, new QGroupBox) {
    Widget()->setFocusPolicy(Qt::NoFocus);
}

// ---------------------------------------------------------------- TImage

namespace {

class ImageWidget : public QWidget {
public:
    explicit ImageWidget(TImage* image) : image_(image) {
        setMouseTracking(true); // moves are reported with no button held too
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        if (image_->Bitmap())
            painter.drawImage(0, 0, image_->Bitmap()->Image());
    }
    void mousePressEvent(QMouseEvent* e) override {
        if (!image_->OnMouseDown)
            return;
        const TMouseButton button = ButtonOf(*e);
        const QPoint p = e->position().toPoint();
        const TShiftState shift = ShiftOf(*e);
        CallHandler([&] { image_->OnMouseDown(image_, button, shift, p.x(), p.y()); });
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        if (!image_->OnMouseMove)
            return;
        const QPoint p = e->position().toPoint();
        const TShiftState shift = ShiftOf(*e);
        CallHandler([&] { image_->OnMouseMove(image_, shift, p.x(), p.y()); });
    }

private:
    TImage* image_;
};

} // namespace

TImage::TImage(TComponent* Owner) : TControl(Owner, new ImageWidget(this)) {}
TImage::~TImage() = default;

void TImage::SetBitmap(std::unique_ptr<TBitmap> bitmap) {
    bitmap_ = std::move(bitmap);
    if (AutoSize && bitmap_)
        Widget()->resize(bitmap_->Width(), bitmap_->Height());
    Widget()->update();
}

void TImage::Repaint() {
    // Inside the window's own paint the control is painted in the same pass.
    if (Painting())
        Widget()->update();
    else
        Widget()->repaint();
}

// ---------------------------------------------------------------- TSpeedButton

TSpeedButton::TSpeedButton(TComponent* Owner) : TControl(Owner, new QPushButton) {
    auto* button = static_cast<QPushButton*>(Widget());
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoDefault(false);
    QObject::connect(button, &QPushButton::clicked, button, [this] { Click(); });
}

AnsiString TSpeedButton::Caption() const {
    return static_cast<QPushButton*>(Widget())->text().toStdString();
}

void TSpeedButton::SetCaption(const AnsiString& caption) {
    static_cast<QPushButton*>(Widget())->setText(QString::fromStdString(caption));
}

void TSpeedButton::Click() {
    if (OnClick)
        CallHandler([this] { OnClick(this); });
}
