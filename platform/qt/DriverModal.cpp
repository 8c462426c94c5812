// The tests' driver in Qt: message boxes and file dialogs answered as a user
// would, once the program shows them in its modal loop.
#include "platform/testing/Driver.h"
#include "platform/qt/QtText.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <functional>

namespace drive {

namespace {

// Looks at the active modal widget every few milliseconds and hands it to
// `act`, which says whether it answered it. A wait for one stops then.
class QtModalWait : public TModalWait {
public:
    // The timer fires inside the program's modal loop, which is how an answer gets in while exec()
    // blocks the caller. The timer is a member, so destroying the wait ends the polling.
    QtModalWait(std::function<bool(QWidget*)> act, bool every) : act_(std::move(act)) {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this, every] {
            // With no modal widget, or one that `act` declines, nothing is counted and the next
            // tick looks again.
            QWidget* w = QApplication::activeModalWidget();
            if (!w || !act_(w))
                return;
            ++answered_;
            if (!every)
                timer_.stop();
        });
        timer_.start();
    }
    int Answered() const override { return answered_; }

private:
    std::function<bool(QWidget*)> act_;
    QTimer timer_;
    int answered_ = 0;
};

AnsiString Bytes(const QString& text) {
    return TextFromSystem(SystemView(text));
}

// An icon without a counterpart gives no value rather than a near match, so a test can tell it
// from None.
std::optional<TBoxIcon> IconOf(QMessageBox::Icon icon) {
    if (icon == QMessageBox::NoIcon)
        return TBoxIcon::None;
    if (icon == QMessageBox::Critical)
        return TBoxIcon::Error;
    return std::nullopt;
}

// The whole set must match: Yes and No together with Cancel gives no value.
std::optional<TBoxButtons> ButtonsOf(QMessageBox::StandardButtons buttons) {
    if (buttons == QMessageBox::Ok)
        return TBoxButtons::Ok;
    if (buttons == (QMessageBox::Yes | QMessageBox::No))
        return TBoxButtons::YesNo;
    return std::nullopt;
}

std::optional<TBoxAnswer> AnswerOf(QMessageBox::StandardButton button) {
    switch (button) {
    case QMessageBox::Ok:
        return TBoxAnswer::Ok;
    case QMessageBox::Yes:
        return TBoxAnswer::Yes;
    case QMessageBox::No:
        return TBoxAnswer::No;
    default:
        return std::nullopt;
    }
}

// Notes what `box` shows, then answers it.
TShownBox Answer(QMessageBox* box, TBoxAction action) {
    TShownBox seen;
    // Everything shown is noted before the action, which may close the box.
    seen.Text = Bytes(box->text());
    seen.Title = Bytes(box->windowTitle());
    seen.Icon = IconOf(box->icon());
    seen.Buttons = ButtonsOf(box->standardButtons());
    if (box->defaultButton())
        seen.DefaultButton = AnswerOf(box->standardButton(box->defaultButton()));
    QApplication::processEvents(); // the box becomes the active window
    QWidget* focus = QApplication::focusWidget();
    // Focus on the box itself or on anything inside it, such as a button, counts.
    seen.HadFocus = focus && (focus == box || box->isAncestorOf(focus));
    // Sends press and release directly to the focused widget, or to the box if nothing has the
    // focus. Both go to the same target even if the press moves the focus.
    auto press = [box](int key) {
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : box;
        QApplication::sendEvent(target, &down);
        QApplication::sendEvent(target, &up);
    };
    switch (action) {
    // button() returns null for a button the box does not have, so a click action must fit the
    // box's set of buttons.
    case TBoxAction::ClickYes:
        box->button(QMessageBox::Yes)->click();
        break;
    case TBoxAction::ClickNo:
        box->button(QMessageBox::No)->click();
        break;
    case TBoxAction::ClickOk:
        box->button(QMessageBox::Ok)->click();
        break;
    case TBoxAction::PressReturn:
        press(Qt::Key_Return);
        break;
    case TBoxAction::PressEscape:
        press(Qt::Key_Escape);
        break;
    case TBoxAction::Close:
        // QMessageBox treats closing as its escape button and ignores the request when it has
        // none.
        box->close();
        break;
    }
    return seen;
}

// "Text file (*.txt *.text)" -> "Text file", "*.txt;*.text".
std::pair<AnsiString, AnsiString> FilterOf(const QString& shown) {
    // The last " (" is taken, so parentheses within the description stay in it. In the example it
    // is found at 9 of 24 characters, and mid(11, 12) cuts out the patterns without the closing
    // bracket.
    const qsizetype open = shown.lastIndexOf(" (");
    // A filter without a pattern list is returned whole as the description, with empty patterns.
    if (open < 0 || !shown.endsWith(')'))
        return {Bytes(shown), ""};
    QString patterns = shown.mid(open + 2, shown.size() - open - 3);
    return {Bytes(shown.left(open)), Bytes(patterns.replace(' ', ';'))};
}

TShownFileDialog Look(QFileDialog* dialog) {
    TShownFileDialog seen;
    seen.Title = Bytes(dialog->windowTitle());
    const QString folder = dialog->directory().absolutePath();
    seen.Folder = NameOfQt(folder);
    const QStringList selected = dialog->selectedFiles();
    // The dialog can report the folder itself when no file is picked; that counts as no name.
    if (!selected.isEmpty() && selected.first() != folder)
        seen.Name = NameOfQt(QDir(folder).relativeFilePath(selected.first()));
    for (const QString& filter : dialog->nameFilters())
        seen.Filters.push_back(FilterOf(filter));
    seen.DefaultExt = Bytes(dialog->defaultSuffix());
    seen.Saving = dialog->acceptMode() == QFileDialog::AcceptSave;
    seen.MustExist = dialog->fileMode() == QFileDialog::ExistingFile ||
                     dialog->fileMode() == QFileDialog::ExistingFiles;
    // The option is phrased as a negative, hence the inversion.
    seen.PromptsOverwrite = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
    return seen;
}

// A name typed into the name field replaces the file picked in the listing;
// the offscreen dialog, whose name field never has the focus, needs that
// done for it.
void TypeName(QFileDialog* dialog, const AnsiString& name) {
    for (auto* view : dialog->findChildren<QAbstractItemView*>())
        view->clearSelection();
    // This is the object name inside Qt's own widget dialog; a native system dialog has no such
    // child to find.
    dialog->findChild<QLineEdit*>("fileNameEdit")->setText(QtName(name));
}

} // namespace

// The wait stops after one box. `shown` may be null; otherwise it is written once the box has been
// answered and must stay valid until then.
std::unique_ptr<TModalWait> AnswerNextBox(TBoxAction action, TShownBox* shown) {
    return std::make_unique<QtModalWait>(
        [action, shown](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box)
                return false;
            const TShownBox seen = Answer(box, action);
            if (shown)
                *shown = seen;
            return true;
        },
        false);
}

// Without a name the dialog is cancelled. What it showed is read before a name is typed, so
// `shown` tells what the program proposed.
std::unique_ptr<TModalWait> AnswerNextFileDialog(const std::optional<AnsiString>& name,
                                                 TShownFileDialog* shown) {
    return std::make_unique<QtModalWait>(
        [name, shown](QWidget* w) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            if (!dialog)
                return false;
            TShownFileDialog seen = Look(dialog);
            if (name) {
                TypeName(dialog, *name);
                // QFileDialog makes accept() protected, while QDialog's is public; the call is
                // virtual, so the file dialog's own checks still run.
                static_cast<QDialog*>(dialog)->accept(); // the user's Return
                seen.StayedOpen = dialog->isVisible();
            }
            // A refused name leaves the dialog open, and its modal loop would go on. Rejecting it
            // lets the program continue, with StayedOpen recording the refusal.
            if (!name || seen.StayedOpen)
                dialog->reject();
            if (shown)
                *shown = seen;
            return true;
        },
        false);
}

// Keeps cancelling file dialogs until the returned wait is destroyed; other modal widgets are left
// alone and not counted.
std::unique_ptr<TModalWait> CancelEveryFileDialog() {
    return std::make_unique<QtModalWait>(
        [](QWidget* w) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            if (dialog)
                dialog->reject();
            return dialog != nullptr;
        },
        true);
}

} // namespace drive
