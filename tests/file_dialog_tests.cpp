// The program's file dialogs as the user meets them, on the offscreen platform.
#include "tests/FilesFixture.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

// sendEvent delivers at once and takes no ownership, so both events can live on the stack, and the
// target has handled press and release when this returns.
void TypeKey(QWidget* target, int key, const QString& text = {}) {
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &down);
    QApplication::sendEvent(target, &up);
}

// The callback works in steps: the first types "se", which begins both files' names, later ones
// wait for the completion list, and the last picks from it. Returning false means being called
// again, so no step may block.
TEST_F(Files, NoCompletionListOutlivesTheFileDialog) {
    Write("second.txt", kTopBar + "\r\n");
    Write("sequence.txt", kBlank + "\r\n");
    int step = 0;
    bool listShown = false;
    WhenModal([&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        if (!dialog)
            return false;
        // fileNameEdit is the object name Qt's own widget dialog gives its name field; a native
        // dialog has no such child.
        auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
        QCompleter* completer = edit->completer();
        ++step;
        if (step == 1) {
            edit->setFocus();
            edit->clear();
            for (QChar c : QString("se"))
                TypeKey(edit, c.toUpper().unicode(), QString(c));
            return false;
        }
        // The list opens some time after the typing. Every 20th step types the text afresh, and
        // step 400 goes on without a list, so the test fails on listShown instead of waiting
        // forever.
        if (!completer->popup()->isVisible() && step < 400) {
            if (step % 20 == 0) { edit->clear(); for (QChar c : QString("se")) TypeKey(edit, c.toUpper().unicode(), QString(c)); }
            return false;
        }
        listShown = completer->popup()->isVisible();
        std::fprintf(stderr, "step %d list %d popup %p text %s\n", step, listShown, (void*)QApplication::activePopupWidget(), edit->text().toStdString().c_str());
        TypeKey(completer->popup(), Qt::Key_Down);
        TypeKey(QApplication::activePopupWidget() ? QApplication::activePopupWidget() : edit, Qt::Key_Return, "\r");
        std::fprintf(stderr, "after return: visible %d popup %p text %s\n", dialog->isVisible(), (void*)QApplication::activePopupWidget(), edit->text().toStdString().c_str());
        // The list may use up the first Return, leaving the dialog open; a second one to the name
        // field then accepts the name.
        if (dialog->isVisible()) { TypeKey(edit, Qt::Key_Return, "\r"); std::fprintf(stderr, "after 2nd return: visible %d popup %p\n", dialog->isVisible(), (void*)QApplication::activePopupWidget());}
        return true;
    });
    form->SpeedButtonLoad->Click();
    std::fprintf(stderr, "after Load: popup %p\n", (void*)QApplication::activePopupWidget());
    EXPECT_TRUE(listShown);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

} // namespace
