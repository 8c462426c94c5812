#include "platform/Dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QStringList>
#include <optional>

#include "platform/Forms.h"
#include "platform/qt/QtNative.h"

namespace {

// "Text file|*.txt" -> "Text file (*.txt)".
QStringList NameFilters(const AnsiString& filter) {
    const QStringList parts = QString::fromLocal8Bit(filter.c_str()).split('|');
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2)
        filters << parts[i] + " (" + QString(parts[i + 1]).replace(';', ' ') + ")";
    return filters;
}

// The file dialog closes what its name field opened before it closes itself.
// The list of completions holds the pointer while it is open; left over the
// main window while the chosen file loads, it would take the user's next
// click there, which would be lost.
class FileDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

    void done(int result) override {
        while (QWidget* popup = QApplication::activePopupWidget())
            if (!popup->close())
                break;
        QFileDialog::done(result);
    }
};

// Shows the dialog; the chosen file's full path, or nothing on cancel.
std::optional<AnsiString> Run(const TOpenDialog& d, bool saving) {
    if (Application && Application->OnFileDialog) {
        AnsiString chosen = Application->OnFileDialog(d, saving);
        return chosen.empty() ? std::nullopt : std::optional<AnsiString>(std::move(chosen));
    }
    QWidget* parent =
        Application && Application->MainForm() ? WidgetOf(Application->MainForm()) : nullptr;
    FileDialog dialog(parent, QString::fromLocal8Bit(d.Title.c_str()));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(saving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode((d.Options & ofFileMustExist) ? QFileDialog::ExistingFile
                                                     : QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !(d.Options & ofOverwritePrompt));
    dialog.setNameFilters(NameFilters(d.Filter));
    dialog.setDefaultSuffix(QString::fromLocal8Bit(d.DefaultExt.c_str()));
    dialog.setSizeGripEnabled(d.Options & ofEnableSizing);
    QDir dir(QString::fromLocal8Bit(d.InitialDir.empty() ? "." : d.InitialDir.c_str()));
    const QString name = QString::fromLocal8Bit(d.FileName.c_str());
    if (!name.isEmpty()) {
        const QFileInfo info(dir, name);
        dialog.setDirectory(info.absolutePath());
        dialog.selectFile(info.fileName());
    } else {
        dialog.setDirectory(dir.absolutePath());
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first().toLocal8Bit().toStdString();
}

} // namespace

bool TOpenDialog::Execute() {
    const std::optional<AnsiString> chosen = Run(*this, Saving());
    // The main window takes the focus back once the dialog is gone.
    if (Application)
        Application->ModalEnded();
    if (chosen)
        FileName = *chosen;
    return chosen.has_value();
}
