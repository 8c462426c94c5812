#include "platform/qt/Centring.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#if defined(VORKAN_HAVE_XCB) && defined(QT_FEATURE_xcb) && QT_FEATURE_xcb == 1
#define VORKAN_X11_FRAMES 1
#include <xcb/xcb.h>
#endif

void CentreOnDesktop(QWidget* w) {
    const QScreen* screen = w->screen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    const QSize frame = w->frameGeometry().size();
    w->move(area.x() + (area.width() - frame.width()) / 2,
            area.y() + (area.height() - frame.height()) / 2);
}

#ifdef VORKAN_X11_FRAMES

namespace {

// A window manager frames a window after it is mapped: it takes the window
// into its frame (ReparentNotify), says how wide the frame is
// (_NET_FRAME_EXTENTS, a PropertyNotify) and where the window now lies (a
// ConfigureNotify). After each such event of the window, once the toolkit
// has taken it in, the frame is looked at; the first time the window has
// one it is centred, and the watch ends.
class FrameWatch : public QObject, public QAbstractNativeEventFilter {
public:
    FrameWatch(QWidget* w, xcb_window_t window) : QObject(w), widget_(w), window_(window) {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~FrameWatch() override {
        if (QCoreApplication::instance())
            QCoreApplication::instance()->removeNativeEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t" || looking_)
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        xcb_window_t about = XCB_WINDOW_NONE;
        switch (event->response_type & 0x7F) {
        case XCB_REPARENT_NOTIFY:
            about = reinterpret_cast<const xcb_reparent_notify_event_t*>(event)->window;
            break;
        case XCB_CONFIGURE_NOTIFY:
            about = reinterpret_cast<const xcb_configure_notify_event_t*>(event)->window;
            break;
        case XCB_PROPERTY_NOTIFY:
            about = reinterpret_cast<const xcb_property_notify_event_t*>(event)->window;
            break;
        }
        if (about == window_) {
            // The toolkit handles the event when this returns.
            looking_ = true;
            QMetaObject::invokeMethod(this, [this] { Look(); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    void Look() {
        looking_ = false;
        if (!widget_ || widget_->frameGeometry().size() == widget_->size())
            return;
        CentreOnDesktop(widget_);
        deleteLater();
    }

    QPointer<QWidget> widget_;
    xcb_window_t window_;
    bool looking_ = false;
};

} // namespace

void CentreAgainWhenFramed(QWidget* w) {
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !w->isWindow())
        return;
    new FrameWatch(w, xcb_window_t(w->winId()));
}

#else

void CentreAgainWhenFramed(QWidget*) {}

#endif
