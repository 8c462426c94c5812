// What the layer's native objects are in Qt: for the layer's Qt sources and
// the tests that drive the window through Qt's own events.
#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>

#include "platform/Widgetset.h"
#include "platform/qt/QtText.h"

// A control is one widget; its parent may delete it first.
struct QtWidgetHolder {
    QPointer<QWidget> widget;
};

// The control's work done by its widget, for any kind of native control.
template <class Base> class QtControlOf : public Base, public QtWidgetHolder {
public:
    explicit QtControlOf(QWidget* w) { widget = w; }
    ~QtControlOf() override { delete widget.data(); }

    void SetParent(TNativeControl* parent, bool visible) override {
        widget->setParent(parent ? dynamic_cast<QtWidgetHolder&>(*parent).widget.data() : nullptr);
        widget->setVisible(visible);
    }
    void SetBounds(int left, int top, int width, int height) override {
        widget->setGeometry(left, top, width, height);
    }
    void SetVisible(bool visible) override { widget->setVisible(visible); }
    bool Focused() const override { return widget->hasFocus(); }
    void SetAccessibleName(const AnsiString& name) override {
        widget->setAccessibleName(QtText(name));
    }
    void SetFocus() override { widget->setFocus(Qt::OtherFocusReason); }
    void Invalidate(bool now) override {
        if (now)
            widget->repaint();
        else
            widget->update();
    }
};

using QtControl = QtControlOf<TNativeControl>;

struct QtBitmap : TNativeBitmap {
    TPixelRows Make(int width, int height, TPixelFormat format, const uint32_t* palette) override;
    QImage image;
};

inline QWidget* WidgetOf(const TControl& control) {
    return dynamic_cast<const QtWidgetHolder&>(control.Native()).widget.data();
}
inline QWidget* WidgetOf(const TControl* control) {
    return WidgetOf(*control);
}
inline QWidget* WidgetOf(const TNativeControl* native) {
    return native ? dynamic_cast<const QtWidgetHolder&>(*native).widget.data() : nullptr;
}

// The picture as a view draws it; shares the pixels, no copy.
inline const QImage& ImageOf(const TBitmap& bitmap) {
    return static_cast<const QtBitmap&>(bitmap.Native()).image;
}
