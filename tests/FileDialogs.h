// Answers the program's file dialogs as a user would, once they are shown.
#pragma once

#include <QAbstractItemView>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>
#include <functional>
#include <string>

// A name typed into a file dialog's name field. Typing there replaces the
// file picked in the listing; the offscreen dialog, whose name field never
// has the focus, needs that done for it.
inline void TypeName(QFileDialog* dialog, const std::string& name) {
    for (auto* view : dialog->findChildren<QAbstractItemView*>())
        view->clearSelection();
    dialog->findChild<QLineEdit*>("fileNameEdit")->setText(QString::fromStdString(name));
}

// Runs `act` on the modal widget shown next, once it is shown; `act` says
// whether the widget was the one it waited for. The timer stops then; one
// still active afterwards waited in vain. The caller releases it.
inline QTimer* WhenModal(std::function<bool(QWidget*)> act) {
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        QWidget* w = QApplication::activeModalWidget();
        if (w && act(w))
            timer->stop();
    });
    timer->start();
    return timer;
}

// The next file dialog gets `name` typed into its name field and accepted.
inline QTimer* AcceptNextFileDialog(const std::string& name) {
    return WhenModal([name](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        if (!dialog)
            return false;
        TypeName(dialog, name);
        static_cast<QDialog*>(dialog)->accept(); // the user's Return
        return true;
    });
}
