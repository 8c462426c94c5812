// Answers the next modal message box the way a user would, once it is open.
#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <functional>

// What the box looked like when it was answered.
struct SeenMessageBox {
    bool opened = false;
    QString text, title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    bool hadFocus = false; // the box, not the main window, held the keyboard focus
};

enum class BoxAnswer { ClickYes, ClickNo, PressReturn, PressEscape, Close };

// Arms a timer that finds the box once its event loop runs, notes what it
// shows and answers it. Call right before the code that opens the box.
inline void AnswerNextMessageBox(BoxAnswer answer, SeenMessageBox& seen) {
    QTimer::singleShot(0, [answer, &seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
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
    });
}
