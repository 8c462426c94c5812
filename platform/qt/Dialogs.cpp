// The file dialogs in Qt: the toolkit's own dialog, never the desktop's.
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QStringList>
#include <cerrno>
#include <optional>
#include <unistd.h>

#include "platform/linux/FilePlaces.h"
#include "platform/qt/QtNative.h"
#include "platform/qt/QtText.h"

namespace {

// "Text file", "*.txt" -> "Text file (*.txt)".
QStringList NameFilters(const TFileDialogRequest& d) {
    QStringList filters;
    for (const auto& [description, patterns] : d.Filters)
        filters << QtText(description) + " (" + QtText(patterns).replace(';', ' ') + ")";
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

// Where the dialog starts: the folder of the name it shows, else its
// initial folder, else the current one, as a full path; and the name alone.
// A dialog that cannot show that folder would open in another one, where a
// typed name would go to a file the user never meant: it is not shown.
struct Start {
    AnsiString folder, name;
};
Start StartOf(const TFileDialogRequest& d) {
    const auto join = [](const AnsiString& a, const AnsiString& b) {
        return a.empty() ? b : b.empty() ? a : a + "/" + b;
    };
    AnsiString folder = d.InitialDir, name = d.FileName;
    const size_t slash = name.rfind('/');
    if (slash != AnsiString::npos) {
        const AnsiString part = name.substr(0, slash);
        folder = !part.empty() && part[0] == '/' ? part : slash == 0 ? "/" : join(folder, part);
        name.erase(0, slash + 1);
    }
    if (folder.empty() || folder[0] != '/')
        folder = join(CurrentFolder(), folder);
    for (size_t dot; (dot = folder.find("/./")) != AnsiString::npos;)
        folder.erase(dot, 2);
    if (folder.ends_with("/."))
        folder.resize(folder.size() - (folder.size() > 2 ? 2 : 1));
    // The dialog holds names as text: a name whose text does not give its
    // bytes back would come back from it as another name.
    if (!NameFitsSystem(folder))
        throw Exception("Cannot show folder \"" + folder +
                        "\" in a file dialog: its name is not UTF-8 text");
    // A name it cannot show is left out; the folder is still the right one.
    return {folder, NameFitsSystem(name) ? name : AnsiString()};
}

} // namespace

std::optional<AnsiString> NativeRunFileDialog(TNativeWindow* owner, const TFileDialogRequest& d) {
    const Start start = StartOf(d);
    FileDialog dialog(WidgetOf(owner), QtText(d.Title));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(d.Saving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode((d.Options & ofFileMustExist) ? QFileDialog::ExistingFile
                                                     : QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !(d.Options & ofOverwritePrompt));
    dialog.setNameFilters(NameFilters(d));
    dialog.setDefaultSuffix(QtText(d.DefaultExt));
    dialog.setSizeGripEnabled(d.Options & ofEnableSizing);
    dialog.setDirectory(QDir::cleanPath(QtName(start.folder)));
    if (!start.name.empty())
        dialog.selectFile(QtName(start.name));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return NameOfQt(dialog.selectedFiles().first());
}
