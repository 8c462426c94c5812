// What the layer's objects are in Qt: for the layer's Qt sources and the
// tests that drive the window through Qt's own events.
#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>

#include "platform/Controls.h"

// A control is one widget; its parent may delete it first.
struct TControl::Native {
    QPointer<QWidget> widget;
};

struct TBitmap::Native {
    QImage image;
};

inline std::unique_ptr<TControl::Native> NativeOf(QWidget* widget) {
    auto native = std::make_unique<TControl::Native>();
    native->widget = widget;
    return native;
}

inline QWidget* WidgetOf(const TControl& control) {
    return control.Toolkit().widget.data();
}
inline QWidget* WidgetOf(const TControl* control) {
    return WidgetOf(*control);
}

// The picture as a view draws it; shares the pixels, no copy.
inline const QImage& ImageOf(const TBitmap& bitmap) {
    return bitmap.Toolkit().image;
}
