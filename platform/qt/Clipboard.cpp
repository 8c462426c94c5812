// The clipboard carries the text as 8-bit bytes, one per character, exactly as
// given. Programs that ask for plain text ("text/plain", or STRING, which is
// Latin-1 by definition) get those bytes; programs that ask for UTF-8
// (UTF8_STRING, "text/plain;charset=utf-8") get the same characters in UTF-8.
#include <QAbstractNativeEventFilter>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "platform/qt/QtNative.h"
#include "platform/qt/QtText.h"

#if defined(VORKAN_HAVE_XCB) && defined(QT_FEATURE_xcb) && QT_FEATURE_xcb == 1
#define VORKAN_X11_CLIPBOARD 1
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
#endif

namespace {

const QString kPlainText = QStringLiteral("text/plain");
const QString kUtf8Text = QStringLiteral("text/plain;charset=utf-8");

// The X11 target of the selection request being answered, 0 outside one.
struct Requests {
    uint32_t target = 0;
    // The atom of "text/plain" on this display; 0 when there is no X11.
    uint32_t plainTextAtom = 0;
};

class TextData : public QMimeData {
public:
    TextData(QByteArray bytes, std::shared_ptr<Requests> requests)
        : bytes_(std::move(bytes)), requests_(std::move(requests)) {}

    QStringList formats() const override { return {kPlainText, kUtf8Text}; }

protected:
    QVariant retrieveData(const QString& format, QMetaType) const override {
        if (format == kUtf8Text)
            return Utf8();
        if (format != kPlainText)
            return {};
        // The toolkit's X11 clipboard answers UTF8_STRING, STRING and TEXT
        // from "text/plain" as well: it sends the format's bytes as they are
        // for UTF8_STRING and reads them as UTF-8 into Latin-1 for the other
        // two. Those requests get UTF-8 here; only a request for "text/plain"
        // itself, or a read inside the program, gets the bytes.
        const uint32_t target = std::exchange(requests_->target, 0);
        if (target != 0 && target != requests_->plainTextAtom)
            return Utf8();
        return bytes_;
    }

private:
    // The text's characters as the list shows its lines (LineToSystem).
    QByteArray Utf8() const {
        return QtLine(std::string_view(bytes_.constData(), size_t(bytes_.size()))).toUtf8();
    }

    QByteArray bytes_;
    std::shared_ptr<Requests> requests_;
};

// Notes the target of each selection request before the toolkit answers it.
class Watch : public QAbstractNativeEventFilter {
public:
    explicit Watch(std::shared_ptr<Requests> requests) : requests_(std::move(requests)) {}

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
#ifdef VORKAN_X11_CLIPBOARD
        if (type == "xcb_generic_event_t") {
            // The toolkit answers a request as soon as this returns, before
            // the next event: any other event ends it.
            const auto* event = static_cast<const xcb_generic_event_t*>(message);
            requests_->target =
                (event->response_type & 0x7F) == XCB_SELECTION_REQUEST
                    ? reinterpret_cast<const xcb_selection_request_event_t*>(event)->target
                    : 0;
        }
#else
        (void)type;
        (void)message;
#endif
        return false;
    }

private:
    std::shared_ptr<Requests> requests_;
};

class QtClipboard : public TNativeClipboard {
public:
    QtClipboard() : requests_(std::make_shared<Requests>()) {
#ifdef VORKAN_X11_CLIPBOARD
        // Other platforms may offer the X11 interface without being the X11 clipboard.
        auto* x11 = qGuiApp && QGuiApplication::platformName() == QLatin1String("xcb")
                        ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                        : nullptr;
        if (xcb_connection_t* connection = x11 ? x11->connection() : nullptr) {
            const xcb_intern_atom_cookie_t cookie =
                xcb_intern_atom(connection, 0, uint16_t(kPlainText.size()), "text/plain");
            if (xcb_intern_atom_reply_t* reply =
                    xcb_intern_atom_reply(connection, cookie, nullptr)) {
                requests_->plainTextAtom = reply->atom;
                std::free(reply);
            }
            watch_ = std::make_unique<Watch>(requests_);
            QCoreApplication::instance()->installNativeEventFilter(watch_.get());
        }
#endif
    }

    // The clipboard keeps its text: the toolkit goes on serving it.
    ~QtClipboard() override {
        if (watch_ && QCoreApplication::instance())
            QCoreApplication::instance()->removeNativeEventFilter(watch_.get());
    }

    bool PutText(const char* buffer) override {
        QClipboard* clipboard = qGuiApp ? QGuiApplication::clipboard() : nullptr;
        if (!clipboard)
            return false;
        auto* data = new TextData(QByteArray(buffer), requests_);
        clipboard->setMimeData(data, QClipboard::Clipboard); // the clipboard takes the data
        // Another program may hold the clipboard so that it cannot be taken.
        return clipboard->mimeData(QClipboard::Clipboard) == data;
    }

private:
    std::shared_ptr<Requests> requests_;
    std::unique_ptr<Watch> watch_;
};

} // namespace

std::unique_ptr<TNativeClipboard> MakeNativeClipboard() {
    return std::make_unique<QtClipboard>();
}
