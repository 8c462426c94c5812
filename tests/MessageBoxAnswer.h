// Answers the next modal message box the way a user would, once it is open,
// and notes what it showed.
#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "tests/FileDialogs.h"

// What the box looked like when it was answered.
struct SeenMessageBox {
    bool opened = false;
    QString text, title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    bool hadFocus = false; // the box, not the main window, held the keyboard focus
};

enum class BoxAnswer { ClickYes, ClickNo, ClickOk, PressReturn, PressEscape, Close };

// Notes what `box` shows, then answers it.
inline SeenMessageBox AnswerMessageBox(QMessageBox* box, BoxAnswer answer) {
    SeenMessageBox seen;
    seen.opened = true;
    seen.text = box->text();
    seen.title = box->windowTitle();
    seen.icon = box->icon();
    seen.buttons = box->standardButtons();
    seen.defaultButton = box->defaultButton() ? box->standardButton(box->defaultButton())
                                              : QMessageBox::NoButton;
    QApplication::processEvents(); // the box becomes the active window
    QWidget* focus = QApplication::focusWidget();
    seen.hadFocus = focus && (focus == box || box->isAncestorOf(focus));
    auto press = [box](int key) {
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : box;
        QApplication::sendEvent(target, &down);
        QApplication::sendEvent(target, &up);
    };
    switch (answer) {
    case BoxAnswer::ClickYes:
        box->button(QMessageBox::Yes)->click();
        break;
    case BoxAnswer::ClickNo:
        box->button(QMessageBox::No)->click();
        break;
    case BoxAnswer::ClickOk:
        box->button(QMessageBox::Ok)->click();
        break;
    case BoxAnswer::PressReturn:
        press(Qt::Key_Return);
        break;
    case BoxAnswer::PressEscape:
        press(Qt::Key_Escape);
        break;
    case BoxAnswer::Close:
        box->close();
        break;
    }
    return seen;
}

// Answers the next message box once it is shown and hands what it showed to
// `note`. Call right before the code that opens the box. The returned timer
// stops once the box is answered; one still active afterwards waited in vain.
// The caller releases it.
inline QTimer* AnswerNextMessageBox(BoxAnswer answer,
                                    std::function<void(const SeenMessageBox&)> note = {}) {
    return WhenModal([answer, note](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (!box)
            return false;
        const SeenMessageBox seen = AnswerMessageBox(box, answer);
        if (note)
            note(seen);
        return true;
    });
}

// The same, noting what the box showed in `seen`, which outlives the timer.
inline QTimer* AnswerNextMessageBox(BoxAnswer answer, SeenMessageBox& seen) {
    return AnswerNextMessageBox(answer, [&seen](const SeenMessageBox& shown) { seen = shown; });
}
