// The real main window as the application's main form, a folder of files,
// and its file dialogs and boxes answered as a user would.
#pragma once

#include "tests/AllLines.h"
#include "tests/FormFixture.h"
#include "tests/TempFolder.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>

// The codes the system reports a missing file with, and a missing folder on
// the way to it: POSIX has one errno for both, Windows a code of its own for
// each (ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND).
#ifdef _WIN32
inline constexpr int kNoFile = 2, kNoFolder = 3;
#else
inline constexpr int kNoFile = ENOENT, kNoFolder = ENOENT;
#endif

// The system's own description of the code, without its full stop: errno's
// text on Linux, the system's message table on Windows.
inline AnsiString Reason(int code) {
#ifdef _WIN32
    AnsiString text = SysErrorMessage(code);
#else
    AnsiString text = std::strerror(code);
#endif
    while (!text.empty() && text.back() == '.')
        text.pop_back();
    return text;
}

class Files : public MainFormTest, public TempFolder {
protected:
    void SetUp() override {
        MainFormTest::SetUp();
        ASSERT_TRUE(Valid());
    }
    void TearDown() override {
        for (const auto& wait : waits)
            EXPECT_EQ(wait->Answered(), 1) << "a dialog or box the test waited for never came";
        waits.clear();
        MainFormTest::TearDown();
    }
    bool ListHasFocus() {
        drive::ProcessEvents();
        return form->ListBoxFrames->Focused();
    }

    // The next file dialog: `name` typed into its name field and accepted,
    // or cancelled when `name` is nullptr. What it showed goes to `shown`.
    void Dialog(const char* name, drive::TShownFileDialog* shown = nullptr) {
        waits.push_back(drive::AnswerNextFileDialog(
            name ? std::optional<AnsiString>(name) : std::nullopt, shown));
    }
    // The next question box gets this answer; what it showed goes to `shown`.
    void Answer(TBoxAnswer answer, drive::TShownBox* shown = nullptr) {
        const drive::TBoxAction click = answer == TBoxAnswer::Yes  ? drive::TBoxAction::ClickYes
                                        : answer == TBoxAnswer::No ? drive::TBoxAction::ClickNo
                                                                   : drive::TBoxAction::ClickOk;
        waits.push_back(drive::AnswerNextBox(click, shown));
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

    std::vector<std::unique_ptr<drive::TModalWait>> waits;
};
