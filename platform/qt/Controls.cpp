// The simple controls in Qt: a frame, a picture, a push button.
#include <QGroupBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

#include "platform/qt/InputEvents.h"
#include "platform/qt/QtNative.h"
#include "platform/qt/QtText.h"

std::unique_ptr<TNativeControl> MakeNativeGroupBox() {
    auto* frame = new QGroupBox;
    frame->setFocusPolicy(Qt::NoFocus);
    return std::make_unique<QtControl>(frame);
}

namespace {

class ImageWidget : public QWidget {
public:
    explicit ImageWidget(TImageEvents& image) : image_(image) {
        setMouseTracking(true); // moves are reported with no button held too
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // Enlarged by the window's scale, a pixel of the picture is a block
        // of one colour.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        if (const TBitmap* picture = image_.Picture()) {
            const QImage& image = ImageOf(*picture);
            painter.drawImage(QRect(QPoint(0, 0), image.size() * image_.PictureScale()), image);
        }
    }
    void mousePressEvent(QMouseEvent* e) override {
        const QPoint p = e->position().toPoint();
        image_.MouseDown(ButtonOf(*e), ShiftOf(*e), p.x(), p.y());
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        const QPoint p = e->position().toPoint();
        image_.MouseMove(ShiftOf(*e), p.x(), p.y());
    }

private:
    TImageEvents& image_;
};

// A button that never takes the focus, clicked by the mouse alone.
class QtButton : public QtControl {
public:
    explicit QtButton(TButtonEvents& events) : QtControl(new QPushButton) {
        auto* button = static_cast<QPushButton*>(widget.data());
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoDefault(false);
        QObject::connect(button, &QPushButton::clicked, button, [&events] { events.Clicked(); });
    }
    void SetText(const AnsiString& caption) override {
        static_cast<QPushButton*>(widget.data())->setText(QtText(caption));
    }
};

} // namespace

std::unique_ptr<TNativeControl> MakeNativeImage(TImageEvents& image) {
    return std::make_unique<QtControl>(new ImageWidget(image));
}

std::unique_ptr<TNativeControl> MakeNativeButton(TButtonEvents& button) {
    return std::make_unique<QtButton>(button);
}
