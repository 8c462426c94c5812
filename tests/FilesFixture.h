// The real main window as the application's main form, a folder of files,
// and its file dialogs and boxes answered as a user would.
#pragma once

#include "tests/AllLines.h"
#include "tests/FileDialogs.h"
#include "tests/FormFixture.h"
#include "tests/MessageBoxAnswer.h"
#include "tests/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <cstring>

inline AnsiString Reason(int code) {
    AnsiString text = std::strerror(code);
    while (!text.empty() && text.back() == '.')
        text.pop_back();
    return text;
}

class Files : public MainFormTest, public TempFolder {
protected:
    void SetUp() override {
        MainFormTest::SetUp();
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override {
        for (QTimer* t : watchers) {
            EXPECT_FALSE(t->isActive()) << "a dialog or box the test waited for never came";
            delete t;
        }
        MainFormTest::TearDown();
    }
    bool ListHasFocus() {
        QApplication::processEvents();
        return form->ListBoxFrames->Focused();
    }

    // Runs `act` on the next modal widget once it is shown; `act` says whether
    // the widget was the one it waited for.
    void WhenModal(std::function<bool(QWidget*)> act) { watchers.push_back(::WhenModal(act)); }
    // The next file dialog: `name` typed into its name field and accepted,
    // or cancelled when `name` is nullptr. What it showed goes to `shown`.
    struct Shown {
        QString title, directory, selected, suffix;
        QStringList filters;
        QFileDialog::FileMode mode = QFileDialog::ExistingFiles;
        QFileDialog::AcceptMode accept = QFileDialog::AcceptOpen;
        bool confirmOverwrite = false;
    };
    void Dialog(const char* name, Shown* shown = nullptr) {
        const std::string typed = name ? name : "";
        const bool cancel = name == nullptr;
        WhenModal([=](QWidget* w) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            if (!dialog)
                return false;
            if (shown) {
                shown->title = dialog->windowTitle();
                shown->directory = dialog->directory().absolutePath();
                const QStringList selected = dialog->selectedFiles();
                shown->selected = selected.isEmpty() ? QString() : selected.first();
                shown->suffix = dialog->defaultSuffix();
                shown->filters = dialog->nameFilters();
                shown->mode = dialog->fileMode();
                shown->accept = dialog->acceptMode();
                shown->confirmOverwrite = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
            }
            if (cancel) {
                dialog->reject();
            } else {
                TypeName(dialog, typed);
                static_cast<QDialog*>(dialog)->accept(); // the user's Return
            }
            return true;
        });
    }
    // The next question box gets this answer; its text goes to `text`.
    void Answer(QMessageBox::StandardButton button, QString* text = nullptr) {
        const BoxAnswer answer = button == QMessageBox::Yes  ? BoxAnswer::ClickYes
                                 : button == QMessageBox::No ? BoxAnswer::ClickNo
                                                             : BoxAnswer::ClickOk;
        watchers.push_back(AnswerNextMessageBox(answer, [text](const SeenMessageBox& seen) {
            if (text)
                *text = seen.text;
        }));
    }

    void Load(const char* name) {
        Dialog(name);
        form->SpeedButtonLoad->Click();
    }
    void Merge(const char* name) {
        Dialog(name);
        form->SpeedButtonMerge->Click();
    }
    void Save(const char* name) {
        Dialog(name);
        form->SpeedButtonSave->Click();
    }

    // The whole state that a failing or cancelled command must leave alone.
    struct State {
        std::vector<AnsiString> lines;
        int current;
        std::array<uint8_t, FrameSize> bytes;
        AnsiString openName, saveName;
        bool operator==(const State&) const = default;
    };
    State Now() {
        return {All(Lines()), Lines().ItemIndex(), Bytes(), form->OpenDialogSeq->FileName,
                form->SaveDialogSeq->FileName};
    }

    std::vector<QTimer*> watchers;
};
