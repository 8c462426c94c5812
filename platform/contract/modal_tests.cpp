// Message boxes and file dialogs on every system: what they show, what the
// user's answer gives back, and the focus back in the window after them.
#include "platform/contract/LayerFixture.h"

#include <filesystem>
#include <chrono>
#include <fstream>

#include "platform/Dialogs.h"

namespace {

using ModalTest = LayerTest;
namespace fs = std::filesystem;

// The layer's paths are UTF-8 on every system.
AnsiString Utf8(const fs::path& path) {
    const std::u8string bytes = path.u8string();
    return AnsiString(bytes.begin(), bytes.end());
}
fs::path PathOf(const AnsiString& utf8) {
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

// The box shows the text, title, buttons and icon asked for, with OK or Yes
// as the default, and holds the focus; the answer is the button the user
// chose, and the window's ActiveControl has the focus again after it.
TEST_F(ModalTest, BoxesShowWhatTheyAreAskedAndAnswerWhatTheUserChose) {
    const struct {
        const char* what;
        TBoxButtons buttons;
        TBoxIcon icon;
        drive::TBoxAction action;
        TBoxAnswer answer;
    } cases[] = {
        {"OK clicked", TBoxButtons::Ok, TBoxIcon::Error, drive::TBoxAction::ClickOk, TBoxAnswer::Ok},
        {"OK by Return", TBoxButtons::Ok, TBoxIcon::None, drive::TBoxAction::PressReturn,
         TBoxAnswer::Ok},
        {"OK by Escape", TBoxButtons::Ok, TBoxIcon::None, drive::TBoxAction::PressEscape,
         TBoxAnswer::Ok},
        {"OK closed", TBoxButtons::Ok, TBoxIcon::Error, drive::TBoxAction::Close, TBoxAnswer::Ok},
        {"Yes clicked", TBoxButtons::YesNo, TBoxIcon::None, drive::TBoxAction::ClickYes,
         TBoxAnswer::Yes},
        {"No clicked", TBoxButtons::YesNo, TBoxIcon::Error, drive::TBoxAction::ClickNo,
         TBoxAnswer::No},
        {"Yes by Return", TBoxButtons::YesNo, TBoxIcon::None, drive::TBoxAction::PressReturn,
         TBoxAnswer::Yes},
        // A Yes/No box of Windows cannot be closed: the user must choose.
        {"Yes/No closed", TBoxButtons::YesNo, TBoxIcon::None, drive::TBoxAction::Close,
         TBoxAnswer::No},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        other->SetFocus();
        drive::ProcessEvents();
        drive::TShownBox shown;
        const auto wait = drive::AnswerNextBox(c.action, &shown);
        const TBoxAnswer answer =
            Application->ShowMessageBox("Save the changes?", "Box", c.buttons, c.icon);
        ASSERT_EQ(wait->Answered(), 1) << "no box was shown";
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(shown.Text, "Save the changes?");
        EXPECT_EQ(shown.Title, "Box");
        EXPECT_EQ(shown.Buttons, c.buttons);
        EXPECT_EQ(shown.Icon, c.icon);
        if (c.buttons == TBoxButtons::YesNo) {
            EXPECT_EQ(shown.DefaultButton, TBoxAnswer::Yes);
        } else {
            // Qt marks no default among one button, Windows marks OK;
            // Return presses it on both ("OK by Return").
            EXPECT_NE(shown.DefaultButton, TBoxAnswer::Yes);
            EXPECT_NE(shown.DefaultButton, TBoxAnswer::No);
        }
        EXPECT_TRUE(shown.HadFocus);
        EXPECT_TRUE(shown.Closable || c.buttons == TBoxButtons::YesNo)
            << "a box with only OK closes on every system";
        drive::ProcessEvents();
        EXPECT_TRUE(box->Focused()) << "the focus is back in the ActiveControl";
    }
}

// The error display: the message with a full stop, the program's title, the
// error icon and OK.
TEST_F(ModalTest, TheErrorDisplayIsABoxWithTheMessage) {
    Application->OnException = nullptr;
    Application->Title = "Layer";
    drive::TShownBox shown;
    const auto wait = drive::AnswerNextBox(drive::TBoxAction::ClickOk, &shown);
    Application->ShowException(Exception("Unable to insert a line"));
    ASSERT_EQ(wait->Answered(), 1);
    EXPECT_EQ(shown.Text, "Unable to insert a line.");
    EXPECT_EQ(shown.Title, "Layer");
    EXPECT_EQ(shown.Icon, TBoxIcon::Error);
    EXPECT_EQ(shown.Buttons, TBoxButtons::Ok);
    drive::ProcessEvents();
    EXPECT_TRUE(box->Focused());
}

// A folder of its own for the dialogs, removed after.
class FileDialogTest : public LayerTest {
protected:
    void SetUp() override {
        LayerTest::SetUp();
        folder = fs::temp_directory_path() /
                 ("layer-dialogs-" + std::to_string(std::chrono::steady_clock::now()
                                                        .time_since_epoch()
                                                        .count()));
        fs::create_directories(folder);
        std::ofstream(folder / "there.txt") << "db #00\n";
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
        LayerTest::TearDown();
    }
    static bool Same(const AnsiString& chosen, const fs::path& expected) {
        std::error_code failed;
        return fs::equivalent(PathOf(chosen).parent_path(), expected.parent_path(), failed) &&
               PathOf(chosen).filename() == expected.filename();
    }
    fs::path folder;
};

// The dialog shows what it is asked; the name the user accepts comes back
// as a full path, with the default extension added to a name without one; a
// cancel gives nothing and keeps the name the dialog had.
TEST_F(FileDialogTest, DialogsShowWhatTheyAreAskedAndGiveTheChosenPath) {
    const struct {
        const char* what;
        bool saving;
        unsigned options;
        std::optional<AnsiString> typed;
        const char* chosen; // nothing: cancelled, or still open
    } cases[] = {
        {"open a file", false, ofFileMustExist | ofHideReadOnly, "there.txt", "there.txt"},
        {"open, cancelled", false, ofFileMustExist, std::nullopt, nullptr},
        {"save a new name", true, ofOverwritePrompt, "new", "new.txt"},
        {"save with an extension", true, ofOverwritePrompt, "other.seq", "other.seq"},
        {"save, cancelled", true, ofOverwritePrompt, std::nullopt, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<TOpenDialog> dialog =
            c.saving ? std::make_unique<TSaveDialog>(form) : std::make_unique<TOpenDialog>(form);
        dialog->Title = c.saving ? "Save sequence" : "Load sequence";
        dialog->Filter = "Text files (*.txt)|*.txt|All files (*.*)|*.*";
        dialog->DefaultExt = "txt";
        dialog->InitialDir = Utf8(folder);
        dialog->Options = c.options;
        dialog->FileName = "";
        drive::TShownFileDialog shown;
        const auto wait = drive::AnswerNextFileDialog(c.typed, &shown);
        const bool taken = dialog->Execute();
        ASSERT_EQ(wait->Answered(), 1) << "no dialog was shown";
        EXPECT_EQ(shown.Title, dialog->Title);
        EXPECT_EQ(shown.Saving, c.saving);
        EXPECT_EQ(shown.MustExist, bool(c.options & ofFileMustExist));
        EXPECT_EQ(shown.PromptsOverwrite, bool(c.options & ofOverwritePrompt));
        EXPECT_EQ(shown.DefaultExt, "txt");
        EXPECT_EQ(shown.Filters, (std::vector<std::pair<AnsiString, AnsiString>>{
                                     {"Text files (*.txt)", "*.txt"}, {"All files (*.*)", "*.*"}}));
        std::error_code failed;
        EXPECT_TRUE(fs::equivalent(PathOf(shown.Folder), folder, failed)) << shown.Folder;
        EXPECT_EQ(taken, c.chosen != nullptr);
        if (c.chosen)
            EXPECT_TRUE(Same(dialog->FileName, folder / c.chosen)) << dialog->FileName;
        else
            EXPECT_EQ(dialog->FileName, "");
        drive::ProcessEvents();
        EXPECT_TRUE(box->Focused());
    }
}

// Saving over a file that exists asks first; told no, the dialog stays.
TEST_F(FileDialogTest, SavingOverAFileAsksFirst) {
    TSaveDialog dialog(form);
    dialog.DefaultExt = "txt";
    dialog.InitialDir = Utf8(folder);
    dialog.Options = ofOverwritePrompt;
    drive::TShownBox question;
    const auto refusal = drive::AnswerNextBox(drive::TBoxAction::ClickNo, &question);
    drive::TShownFileDialog shown;
    const auto wait = drive::AnswerNextFileDialog("there.txt", &shown);
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(wait->Answered(), 1);
    EXPECT_EQ(refusal->Answered(), 1) << "the dialog asked";
    // The question is the system dialog's own: Qt's names the file, Wine's
    // ("File already exists.") does not.
    EXPECT_FALSE(question.Text.empty());
    EXPECT_TRUE(shown.StayedOpen);
    EXPECT_EQ(dialog.FileName, "");
}

// The name the dialog had is the one it shows next.
TEST_F(FileDialogTest, TheLastNameIsShownAgain) {
    TOpenDialog dialog(form);
    dialog.InitialDir = Utf8(folder);
    dialog.FileName = Utf8(folder / "there.txt");
    drive::TShownFileDialog shown;
    const auto wait = drive::AnswerNextFileDialog(std::nullopt, &shown);
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(shown.Name, "there.txt");
    std::error_code failed;
    EXPECT_TRUE(fs::equivalent(PathOf(shown.Folder), folder, failed)) << shown.Folder;
    EXPECT_EQ(dialog.FileName, Utf8(folder / "there.txt"));
}

} // namespace
