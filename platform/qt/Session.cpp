/*
 * Picks Qt's display platform from the environment before Qt starts: three variables are read, a
 * function of their values alone chooses a platform list, and the list goes back into
 * QT_QPA_PLATFORM, where Qt looks when the application object is built.
 */
#include "platform/qt/Session.h"

#include <QByteArray>
#include <QGuiApplication>

namespace {

bool IsSet(const char* value) {
    return value && *value;
}

} // namespace

const char* ChooseDisplayPlatform(const char* platform, const char* waylandDisplay,
                                  const char* x11Display) {
    // The toolkit, too, counts an empty QT_QPA_PLATFORM as not set.
    if (IsSet(platform) || !IsSet(waylandDisplay))
        return "";
    return IsSet(x11Display) ? "xcb;wayland" : "wayland";
}

void PrepareDesktopSession(const char* applicationId) {
    QGuiApplication::setDesktopFileName(applicationId);
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    const QByteArray wayland = qgetenv("WAYLAND_DISPLAY");
    const QByteArray x11 = qgetenv("DISPLAY");
    const char* chosen =
        ChooseDisplayPlatform(platform.isNull() ? nullptr : platform.constData(),
                              wayland.isNull() ? nullptr : wayland.constData(),
                              x11.isNull() ? nullptr : x11.constData());
    // An empty choice writes nothing, so a platform the user named stays as it is.
    if (*chosen)
        qputenv("QT_QPA_PLATFORM", chosen);
}
