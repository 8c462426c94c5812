#include "platform/Controls.h"

#include <QGroupBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include "platform/qt/InputEvents.h"
#include "platform/qt/QtNative.h"

// ---------------------------------------------------------------- TControl

TControl::TControl(TComponent* Owner, std::unique_ptr<Native> native)
    : TComponent(Owner), native_(std::move(native)) {}

TControl::~TControl() {
    delete native_->widget.data(); // may already be gone with its parent
}

void TControl::SetParent(TWinControl* parent) {
    parent_ = parent;
    WidgetOf(this)->setParent(parent ? WidgetOf(parent) : nullptr);
    WidgetOf(this)->setVisible(visible_ && parent);
}

void TControl::SetBounds(int left, int top, int width, int height) {
    WidgetOf(this)->setGeometry(left, top, width, height);
}

int TControl::Width() const {
    return WidgetOf(this)->width();
}
int TControl::Height() const {
    return WidgetOf(this)->height();
}

bool TControl::Painting() const {
    return parent_ && parent_->Painting();
}

void TControl::SetVisible(bool visible) {
    visible_ = visible;
    if (parent_)
        WidgetOf(this)->setVisible(visible);
}

bool TWinControl::Focused() const {
    return WidgetOf(this)->hasFocus();
}
void TWinControl::SetFocus() {
    WidgetOf(this)->setFocus(Qt::OtherFocusReason);
}

// ---------------------------------------------------------------- TGroupBox

TGroupBox::TGroupBox(TComponent* Owner) : TWinControl(Owner, NativeOf(new QGroupBox)) {
    WidgetOf(this)->setFocusPolicy(Qt::NoFocus);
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
            painter.drawImage(0, 0, ImageOf(*image_->Bitmap()));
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

TImage::TImage(TComponent* Owner) : TControl(Owner, NativeOf(new ImageWidget(this))) {}
TImage::~TImage() = default;

void TImage::SetBitmap(std::unique_ptr<TBitmap> bitmap) {
    bitmap_ = std::move(bitmap);
    if (AutoSize && bitmap_)
        WidgetOf(this)->resize(bitmap_->Width(), bitmap_->Height());
    WidgetOf(this)->update();
}

void TImage::Repaint() {
    // Inside the window's own paint the control is painted in the same pass.
    if (Painting())
        WidgetOf(this)->update();
    else
        WidgetOf(this)->repaint();
}

// ---------------------------------------------------------------- TSpeedButton

TSpeedButton::TSpeedButton(TComponent* Owner) : TControl(Owner, NativeOf(new QPushButton)) {
    auto* button = static_cast<QPushButton*>(WidgetOf(this));
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoDefault(false);
    QObject::connect(button, &QPushButton::clicked, button, [this] { Click(); });
}

AnsiString TSpeedButton::Caption() const {
    return static_cast<QPushButton*>(WidgetOf(this))->text().toStdString();
}

void TSpeedButton::SetCaption(const AnsiString& caption) {
    static_cast<QPushButton*>(WidgetOf(this))->setText(QString::fromStdString(caption));
}

void TSpeedButton::Click() {
    if (OnClick)
        CallHandler([this] { OnClick(this); });
}
