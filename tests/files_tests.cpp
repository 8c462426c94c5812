// Load, Save, Merge and Clipboard through the real window, its real file
// dialogs (driven as a user would, once they are shown) and the clipboard.
// What needs Linux's own calls is in files_linux_tests.cpp.
#include "tests/FilesFixture.h"

#include "platform/Clipboard.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace {

// ---- dialogs

TEST_F(Files, DialogsShowTheirSettingsAndTheLastName) {
    // Dialog() has to come before the click, because the click runs the modal dialog to its end.
    // With nullptr the dialog is cancelled, and its settings are left in the second argument.
    drive::TShownFileDialog open, save;
    Dialog(nullptr, &open);
    form->SpeedButtonLoad->Click();
    Dialog(nullptr, &save);
    form->SpeedButtonSave->Click();
    EXPECT_EQ(open.Title, "Open LED sequence");
    EXPECT_EQ(save.Title, "Save LED sequence");
    for (const drive::TShownFileDialog* s : {&open, &save}) {
        EXPECT_EQ(s->Filters,
                  (std::vector<std::pair<AnsiString, AnsiString>>{{"Text file", "*.txt"}}));
        EXPECT_EQ(s->DefaultExt, "txt");
        EXPECT_EQ(s->Folder, AnsiOf(std::filesystem::current_path()))
            << "the first dialog opens in the current folder";
        EXPECT_FALSE(s->MustExist) << "a missing file's name is accepted";
    }
    EXPECT_FALSE(open.Saving);
    EXPECT_TRUE(save.Saving);
    EXPECT_TRUE(save.PromptsOverwrite);

    // The last name is preset, in its folder, in the other dialog.
    Write("a.txt", kBlank + "\r\n");
    // A successful Load passes its name to the save dialog too, which is why Save proposes a.txt
    // although nothing has been saved yet.
    Load(Path("a.txt").c_str());
    Dialog(nullptr, &save);
    form->SpeedButtonSave->Click();
    EXPECT_EQ(save.Name, "a.txt");
    EXPECT_EQ(save.Folder, Folder());
}

// The steps run in order on one window, each starting from the names the last one left. A Load or
// Merge that works sets both names, and one that fails sets only the open dialog's. Save sets both
// even when it fails, and a cancelled dialog sets neither. A new row therefore changes what the
// rows after it must expect.
TEST_F(Files, FileNamesPassBetweenTheDialogs) {
    Write("a.txt", kBlank + "\r\n" + kTopBar + "\r\n");
    Write("c.txt", "c\r\n");
    struct Step {
        const char* command;
        const char* chosen; // nullptr: cancelled
        const char* openName;
        const char* saveName;
        bool fails;
    } steps[] = {
        {"Load", "a.txt", "a.txt", "a.txt", false},
        {"Save", "b.txt", "b.txt", "b.txt", false},
        {"Merge", "c.txt", "c.txt", "c.txt", false},
        {"Save", nullptr, "c.txt", "c.txt", false},
        {"Load", nullptr, "c.txt", "c.txt", false},
        {"Merge", nullptr, "c.txt", "c.txt", false},
        {"Load", "missing.txt", "missing.txt", "c.txt", true},
        {"Save", "a.txt", "a.txt", "a.txt", false},
        {"Merge", "missing.txt", "missing.txt", "a.txt", true},
        {"Save", "no folder/d.txt", "no folder/d.txt", "no folder/d.txt", true},
    };
    for (const Step& s : steps) {
        const std::string where = std::string(s.command) + " " + (s.chosen ? s.chosen : "(cancel)");
        const size_t errorsBefore = errors.size();
        const AnsiString chosen = s.chosen ? Path(s.chosen) : AnsiString();
        // The overwrite question comes up only when Save meets an existing file, so only then is
        // an answer prepared. In this table that is the second Save, over a.txt; b.txt does not
        // exist yet when it is saved.
        if (s.chosen && std::filesystem::exists(FsPath(chosen)) && std::string(s.command) == "Save")
            Answer(TBoxAnswer::Yes);
        Dialog(s.chosen ? chosen.c_str() : nullptr);
        const std::string command = s.command;
        (command == "Load"   ? form->SpeedButtonLoad
         : command == "Save" ? form->SpeedButtonSave
                             : form->SpeedButtonMerge)
            ->Click();
        EXPECT_EQ(form->OpenDialogSeq->FileName, Path(s.openName)) << where;
        EXPECT_EQ(form->SaveDialogSeq->FileName, Path(s.saveName)) << where;
        // The errors pile up over the steps, so each step is judged by how many it added.
        EXPECT_EQ(errors.size() - errorsBefore, s.fails ? 1u : 0u) << where;
    }
    // b.txt was saved before c.txt was merged and holds two lines. a.txt was saved after it and
    // holds three, which also shows that the cancelled commands and the failed Load in between
    // left the sequence alone.
    EXPECT_EQ(Read("b.txt"), kBlank + "\r\n" + kTopBar + "\r\n");
    EXPECT_EQ(Read("a.txt"), kBlank + "\r\n" + kTopBar + "\r\n" + "c\r\n");
}

TEST_F(Files, CancelChangesNothing) {
    SetLines({kBlank, kTopBar, "free"}, 1);
    // The two names differ on purpose: a cancelled dialog that still copied its name to the other
    // one would show up in the comparison.
    form->OpenDialogSeq->FileName = Path("x.txt");
    form->SaveDialogSeq->FileName = Path("y.txt");
    const State before = Now();
    for (TSpeedButton* button :
         {form->SpeedButtonLoad, form->SpeedButtonSave, form->SpeedButtonMerge}) {
        Dialog(nullptr);
        button->Click();
        EXPECT_EQ(Now(), before) << button->Caption();
        EXPECT_TRUE(ListHasFocus()) << button->Caption();
    }
    EXPECT_TRUE(errors.empty());
    // The folder started empty, so a cancelled Save that created even an empty file would be seen
    // here.
    EXPECT_TRUE(Entries().empty());
}

TEST_F(Files, ANameTypedWithoutExtensionGetsTxt) {
    // No lines are set first, so what is saved is the sequence the window starts with, a single
    // blank frame.
    Save(Path("plain").c_str());
    EXPECT_EQ(form->SaveDialogSeq->FileName, Path("plain.txt"));
    EXPECT_EQ(Read("plain.txt"), kBlank + "\r\n");
    Write("other.txt", kTopBar + "\r\n");
    // The extension is added before the file is opened: only other.txt exists, so looking for
    // plain "other" would end in an error.
    Load(Path("other").c_str());
    EXPECT_EQ(form->OpenDialogSeq->FileName, Path("other.txt"));
    EXPECT_EQ(All(Lines()), std::vector<AnsiString>{kTopBar});
    EXPECT_TRUE(errors.empty());
}

TEST_F(Files, SavingOverAFileAsksFirst) {
    Write("old.txt", "old\r\n");
    drive::TShownBox question;
    drive::TShownFileDialog dialog;
    // The answer to the question is prepared before the dialog, since both are shown within the
    // one click below.
    Answer(TBoxAnswer::No, &question);
    Dialog(Path("old.txt").c_str(), &dialog); // asks, and "No" keeps the dialog open
    form->SpeedButtonSave->Click();
    EXPECT_NE(question.Text.find("already exists"), AnsiString::npos) << question.Text;
    EXPECT_TRUE(dialog.StayedOpen);
    EXPECT_EQ(Read("old.txt"), "old\r\n");
    // The name was never accepted, so it did not reach the open dialog either; a Save that went
    // through would have set it.
    EXPECT_EQ(form->OpenDialogSeq->FileName, "");

    Answer(TBoxAnswer::Yes);
    Save(Path("old.txt").c_str());
    EXPECT_EQ(Read("old.txt"), kBlank + "\r\n");
}

// ---- the commands

TEST_F(Files, LoadReplacesTheSequenceAndShowsItsFirstLine) {
    // The file has a bare "\n" and no line end after its last line; both must still give two whole
    // lines.
    Write("two.txt", kTopBar + "\nsecond");
    SetLines({"a", "b", "c", "d"}, 3);
    Load(Path("two.txt").c_str());
    EXPECT_EQ(All(Lines()), (std::vector<AnsiString>{kTopBar, "second"}));
    EXPECT_EQ(Lines().ItemIndex(), 0);
    // The display must follow the new current line: the first byte of the top bar frame is 0xFF,
    // while the line current before the load was free text.
    EXPECT_EQ(FrameBytes[0], 0xFF);
    EXPECT_TRUE(ListHasFocus());
    EXPECT_TRUE(errors.empty());
}

TEST_F(Files, MergeAppendsInFileOrderAndKeepsTheCurrentLine) {
    Write("two.txt", "x\r\ny\r\n");
    SetLines({"a", kTopBar, "c"}, 1);
    Merge(Path("two.txt").c_str());
    EXPECT_EQ(All(Lines()), (std::vector<AnsiString>{"a", kTopBar, "c", "x", "y"}));
    // The appended lines come after the current one, so its index stays 1 and the display keeps
    // showing its frame.
    EXPECT_EQ(Lines().ItemIndex(), 1);
    EXPECT_EQ(FrameBytes[0], 0xFF);
    EXPECT_TRUE(ListHasFocus());
}

TEST_F(Files, AFileWithNoLinesStartsANewSequenceOrAddsNothing) {
    // The second content needs its length given, or the string would end at its leading NUL and
    // equal the first. A file that begins with a NUL byte counts as having no lines, and the "abc"
    // after it is ignored.
    for (const AnsiString& empty : {AnsiString(), AnsiString("\0abc", 4)}) {
        Write("empty.txt", empty);
        SetLines({"a", kTopBar}, 1);
        Merge(Path("empty.txt").c_str());
        EXPECT_EQ(All(Lines()), (std::vector<AnsiString>{"a", kTopBar}));
        EXPECT_EQ(Lines().ItemIndex(), 1);
        EXPECT_EQ(form->SaveDialogSeq->FileName, Path("empty.txt"));

        // Merge has just set this name to the same file. Without clearing it, the check after Load
        // would pass even if Load set nothing.
        form->SaveDialogSeq->FileName.clear();
        Load(Path("empty.txt").c_str());
        // Load never leaves the list empty: a file with no lines gives one blank frame, which
        // becomes current and clears the display. Merge, above, adds no such line.
        EXPECT_EQ(All(Lines()), std::vector<AnsiString>{BlankFrameLine});
        EXPECT_EQ(Lines().ItemIndex(), 0);
        EXPECT_EQ(Bytes(), (std::array<uint8_t, FrameSize>{}));
        EXPECT_EQ(form->SaveDialogSeq->FileName, Path("empty.txt"));
    }
    EXPECT_TRUE(errors.empty());
}

TEST_F(Files, OtherLinesAndHighBytesPassThroughUnchanged) {
    // Each entry could be damaged in its own way: lower-case hex rewritten in capitals, outer
    // spaces trimmed, a lone tab or an empty line dropped, bytes from 0x80 up recoded.
    const std::vector<AnsiString> odd = {
        "free text",        "db #3f,#06,#5b,#4f,#66,#6d,#7d,#07,#ff",
        "  db #00  ",       "\t",
        "caf\xE9 \x80\xFF", ""};
    AnsiString file;
    for (const AnsiString& l : odd)
        file += l + "\r\n";
    Write("odd.txt", file);
    Load(Path("odd.txt").c_str());
    EXPECT_EQ(All(Lines()), odd);
    Merge(Path("odd.txt").c_str());
    std::vector<AnsiString> twice = odd;
    twice.insert(twice.end(), odd.begin(), odd.end());
    EXPECT_EQ(All(Lines()), twice);
    Save(Path("out.txt").c_str());
    // The saved bytes equal the loaded ones twice over, so neither reading nor writing normalises
    // a line.
    EXPECT_EQ(Read("out.txt"), file + file);
}

// Load, Merge and Save give the cursor back once their work is done, also
// when it fails: no wait cursor is left over the window, nor shown with the
// error.
TEST_F(Files, FileCommandsLeaveNoWaitCursor) {
    bool waitingAtError = false;
    // This replaces the fixture's way of collecting errors, so it has to go on filling the list
    // that the loop counts. The cursor is looked at inside the handler, because that is the moment
    // the error would be shown; once true, the flag stays true through later cases.
    Application->OnException = [&](const Exception& e) {
        errors.push_back(e.Message());
        waitingAtError = waitingAtError || drive::WaitCursorShown();
    };
    Write("seq.txt", kTopBar + "\r\n");
    const struct {
        TSpeedButton* button;
        const char* name;
        bool fails;
    } cases[] = {
        {form->SpeedButtonLoad, "seq.txt", false},   {form->SpeedButtonMerge, "seq.txt", false},
        {form->SpeedButtonSave, "out.txt", false},   {form->SpeedButtonLoad, "missing.txt", true},
        {form->SpeedButtonMerge, "missing.txt", true}, {form->SpeedButtonSave, "no/out.txt", true},
    };
    for (const auto& c : cases) {
        errors.clear();
        Dialog(Path(c.name).c_str());
        c.button->Click();
        EXPECT_EQ(errors.size(), c.fails ? 1u : 0u) << c.name;
        EXPECT_FALSE(drive::WaitCursorShown()) << c.name;
    }
    EXPECT_FALSE(waitingAtError);
}

TEST_F(Files, SaveWritesTheTextFormAndChangesNothing) {
    SetLines({kBlank, kTopBar}, 1);
    const State before = Now();
    // Counting the list's notifications catches a Save that changes the lines and puts them back,
    // which comparing the states before and after would miss.
    const int heard = drive::NewsOf(*form->ListBoxFrames).Total();
    Save(Path("two.txt").c_str());
    const AnsiString expected = kBlank + "\r\n" + kTopBar + "\r\n";
    // Each frame line is 38 characters plus a two-byte line end, so two lines make 2 * 40 = 80
    // bytes.
    ASSERT_EQ(expected.size(), 80u);
    EXPECT_EQ(Read("two.txt"), expected);
    State after = Now();
    // Saving is meant to change the two file names, so they are put back in the copy and
    // everything else is compared.
    after.openName = before.openName;
    after.saveName = before.saveName;
    EXPECT_EQ(after, before);
    EXPECT_EQ(drive::NewsOf(*form->ListBoxFrames).Total(), heard);
    EXPECT_TRUE(ListHasFocus());
}

TEST_F(Files, LoadAndMergeTellTheListOnceEach) {
    AnsiString file;
    for (int i = 0; i < 5000; ++i)
        file += "db #" + IntToHex(unsigned(i % 256), 2) + "\r\n";
    Write("many.txt", file);
    const auto heard = [this] { return drive::NewsOf(*form->ListBoxFrames); };
    const drive::TListNews start = heard();
    Load(Path("many.txt").c_str());
    EXPECT_EQ(Lines().Count(), 5000);
    // One reset stands for all 5000 lines. Telling the view of each line would cost thousands of
    // updates, and the last check makes sure that none were sent.
    EXPECT_EQ(heard().Resets - start.Resets, 1);
    Merge(Path("many.txt").c_str());
    EXPECT_EQ(Lines().Count(), 10000);
    // The count runs from before the Load, so it is 2 here: one reset for the Load and one for the
    // Merge.
    EXPECT_EQ(heard().Resets - start.Resets, 2);
    EXPECT_EQ(heard().Inserts - start.Inserts + heard().Removals - start.Removals, 0);
}

// ---- failures: the exact message, and nothing changed but what comes before

TEST_F(Files, LoadAndMergeOfAFileThatCannotBeOpened) {
    struct Case {
        const char* name;
        int code;
    } cases[] = {{"missing.txt", kNoFile}, {"missing/x.txt", kNoFolder}};
    SetLines({"a", kTopBar}, 1);
    // A name unlike any in the cases shows that a failed Load or Merge leaves the save dialog's
    // proposal alone, so a later Save is not pointed at a file that was never read.
    form->SaveDialogSeq->FileName = Path("keep.txt");
    for (const Case& c : cases) {
        for (TSpeedButton* button : {form->SpeedButtonLoad, form->SpeedButtonMerge}) {
            errors.clear();
            State before = Now();
            Dialog(Path(c.name).c_str());
            button->Click();
            // The open dialog keeps the name that failed; it is the one difference expected from
            // the state before.
            before.openName = Path(c.name);
            EXPECT_EQ(Now(), before) << c.name;
            EXPECT_EQ(errors, std::vector<AnsiString>{"Cannot open file \"" + Path(c.name) +
                                                      "\". " + Reason(c.code)})
                << c.name;
        }
    }
}

// A file the list cannot take whole ("Unable to insert a line": here the list
// takes at most five lines, as memory would run out on a bigger file) changes
// nothing: not the lines, the current line, the display or the name the save
// dialog proposes, and the view hears nothing. So a Save that follows writes
// the sequence the file had, byte for byte.
TEST_F(Files, AFileTooBigForTheListChangesNothingAndTheNextSaveKeepsTheFile) {
    const AnsiString previous = kBlank + "\r\n" + kTopBar + "\r\n" + "free text\r\n";
    Write("seq.txt", previous);
    AnsiString big;
    // Six lines exceed the limit of five for Load by themselves, and for Merge together with the
    // three already there.
    for (int i = 0; i < 6; ++i)
        big += "db #" + IntToHex(unsigned(i), 2) + "\r\n";
    Write("big.txt", big);
    Load(Path("seq.txt").c_str());
    form->SpeedButtonNext->Click();
    // The limit is set only after the three lines are loaded, and the notifications are counted
    // from here, so the Load and the step above are left out.
    Lines().SetMaxCount(5);
    const int heard = drive::NewsOf(*form->ListBoxFrames).Total();
    for (TSpeedButton* button : {form->SpeedButtonLoad, form->SpeedButtonMerge}) {
        errors.clear();
        State before = Now();
        Dialog(Path("big.txt").c_str());
        button->Click();
        before.openName = Path("big.txt");
        EXPECT_EQ(Now(), before) << button->Caption();
        EXPECT_EQ(errors, std::vector<AnsiString>{"Unable to insert a line"}) << button->Caption();
        EXPECT_EQ(drive::NewsOf(*form->ListBoxFrames).Total(), heard) << button->Caption();
    }
    EXPECT_EQ(Lines().ItemIndex(), 1);
    EXPECT_EQ(FrameBytes[0], 0xFF);

    // The save dialog still proposes seq.txt: saving there keeps its bytes.
    errors.clear();
    drive::TShownFileDialog save;
    // The first Save is cancelled and serves only to read what the dialog proposes; the second one
    // really writes.
    Dialog(nullptr, &save);
    form->SpeedButtonSave->Click();
    EXPECT_EQ(save.Folder, Folder());
    EXPECT_EQ(save.Name, "seq.txt");
    Answer(TBoxAnswer::Yes);
    Save(Path("seq.txt").c_str());
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(Read("seq.txt"), previous);

    // Within the limit, Merge adds the whole file.
    Lines().SetMaxCount(9);
    // 3 + 6 = 9 lines reach the limit exactly, so a full list is still accepted.
    Merge(Path("big.txt").c_str());
    EXPECT_EQ(Lines().Count(), 9);
    EXPECT_EQ(Lines().ItemIndex(), 1);
}

TEST_F(Files, TheErrorBoxShowsTheMessageAndGivesTheFocusBack) {
    // With no handler set, the application shows its own message box, which the other tests avoid
    // by collecting the errors.
    Application->OnException = nullptr;
    drive::TShownBox shown;
    Dialog(Path("missing.txt").c_str());
    Answer(TBoxAnswer::Ok, &shown);
    form->SpeedButtonLoad->Click();
    // The box ends the message with a full stop that the exception's own text does not have.
    EXPECT_EQ(shown.Text,
              "Cannot open file \"" + Path("missing.txt") + "\". " + Reason(kNoFile) + ".");
    EXPECT_TRUE(ListHasFocus());
}

// ---- the clipboard

// What another program reads from the clipboard.
AnsiString ClipboardBytes(drive::TClipboardFormat format = drive::TClipboardFormat::Text) {
    return drive::ReadClipboard(format).value_or("<nothing>");
}

// The 8-bit text in UTF-8: every byte one character of the same value.
AnsiString Utf8Of(const AnsiString& bytes) {
    AnsiString utf8;
    for (const char c : bytes) {
        // Plain char may be signed, and a byte such as 0xE9 would then be negative and pass as
        // below 0x80.
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            utf8 += c;
        } else {
            // Bytes from 0x80 up need two UTF-8 bytes, the top two bits in the first and the low
            // six in the second: 0xE9 gives 0xC3 0xA9.
            utf8 += char(0xC0 | (b >> 6));
            utf8 += char(0x80 | (b & 0x3F));
        }
    }
    return utf8;
}

TEST_F(Files, ClipboardHoldsTheTextFormAndTheTerminator) {
    // The sizes are worked out by hand as a check on the expected text. The terminator "db #ff\n"
    // takes 7 bytes, so one frame gives 40 + 7 = 47, and the other text gives 7 + 2 for its first
    // line, 2 for the empty one and 7, which is 18.
    struct Case {
        const char* what;
        std::vector<AnsiString> lines;
        size_t size;
    } cases[] = {
        {"two frames", {kBlank, kTopBar}, 87},
        {"one frame", {kTopBar}, 47},
        {"no lines", {}, 7},
        {"other text", {"free \xE9\xFF", ""}, 18},
    };
    for (const Case& c : cases) {
        SetLines(c.lines, 0);
        const State before = Now();
        // Another program's HTML is put there first, so the copy must replace the whole clipboard
        // and not just the text; otherwise a paste could still pick the old HTML.
        drive::PutOnClipboard(drive::TClipboardFormat::Html, "<b>someone else's</b>");
        form->SpeedButtonClipboard->Click();
        AnsiString expected;
        for (const AnsiString& l : c.lines)
            expected += l + "\r\n";
        expected += "db #ff\n";
        EXPECT_EQ(ClipboardBytes(), expected) << c.what;
        EXPECT_EQ(expected.size(), c.size) << c.what;
        EXPECT_EQ(ClipboardBytes(drive::TClipboardFormat::UnicodeText), Utf8Of(expected)) << c.what;
        EXPECT_FALSE(drive::ReadClipboard(drive::TClipboardFormat::Html)) << c.what;
        EXPECT_EQ(Now(), before) << c.what;
        // Copying again must replace the text, not append to it.
        form->SpeedButtonClipboard->Click();
        EXPECT_EQ(ClipboardBytes(), expected) << c.what << ", copied twice";
    }
    EXPECT_TRUE(errors.empty());
}

// Comparing pointers shows that later calls give the same object, and the search by name shows
// that Application knows it. This holds whether or not an earlier test has used the clipboard.
TEST(ClipboardObject, IsMadeOnceOnFirstUse) {
    TClipboard* first = Clipboard();
    EXPECT_EQ(Clipboard(), first);
    EXPECT_EQ(Application->FindComponent("Clipboard"), first);
}

} // namespace
