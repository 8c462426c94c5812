/*
 * Shows a modal Qt file dialog, built afresh from the TOpenDialog fields on each call, to open or
 * save as Saving() tells. Text passes between the local 8-bit encoding and QString both ways, and
 * FileName is both the suggestion going in and the answer coming out.
 */
#include "platform/Dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QStringList>

#include "platform/Forms.h"

namespace {

// "Text file|*.txt" -> "Text file (*.txt)".
QStringList NameFilters(const AnsiString& filter) {
    const QStringList parts = QString::fromLocal8Bit(filter.c_str()).split('|');
    QStringList filters;
    // Parts go in pairs, so a last part without a partner is dropped: "A|*.a;*.b|C" gives only "A
    // (*.a *.b)".
    for (int i = 0; i + 1 < parts.size(); i += 2)
        filters << parts[i] + " (" + QString(parts[i + 1]).replace(';', ' ') + ")";
    return filters;
}

} // namespace

bool TOpenDialog::Execute() {
    QWidget* parent =
        Application && Application->MainForm() ? Application->MainForm()->Widget() : nullptr;
    QFileDialog dialog(parent, QString::fromLocal8Bit(Title.c_str()));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(Saving() ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode((Options & ofFileMustExist) ? QFileDialog::ExistingFile
                                                   : QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !(Options & ofOverwritePrompt));
    dialog.setNameFilters(NameFilters(Filter));
    dialog.setDefaultSuffix(QString::fromLocal8Bit(DefaultExt.c_str()));
    dialog.setSizeGripEnabled(Options & ofEnableSizing);
    QDir dir(QString::fromLocal8Bit(InitialDir.empty() ? "." : InitialDir.c_str()));
    const QString name = QString::fromLocal8Bit(FileName.c_str());
    // An absolute FileName, such as an earlier answer, overrides InitialDir; a relative one is
    // resolved against it.
    if (!name.isEmpty()) {
        const QFileInfo info(dir, name);
        dialog.setDirectory(info.absolutePath());
        dialog.selectFile(info.fileName());
    } else {
        dialog.setDirectory(dir.absolutePath());
    }
    const bool confirmed = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    // After a cancel FileName keeps its old value.
    if (confirmed)
        FileName = dialog.selectedFiles().first().toLocal8Bit().toStdString();
    if (Application)
        Application->ModalEnded();
    return confirmed;
}
