// Load, Save, Merge and Clipboard through the real window, its real file
// dialogs (driven as a user would, once they are shown) and the clipboard.
#include "tests/FileSizeLimit.h"
#include "tests/FilesFixture.h"

#include "platform/Clipboard.h"
#include "platform/qt/ListView.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// ---- dialogs

TEST_F(Files, DialogsShowTheirSettingsAndTheLastName) {
    Shown open, save;
    Dialog(nullptr, &open);
    form->SpeedButtonLoad->Click();
    Dialog(nullptr, &save);
    form->SpeedButtonSave->Click();
    EXPECT_EQ(open.title, "Open LED sequence");
    EXPECT_EQ(save.title, "Save LED sequence");
    for (const Shown* s : {&open, &save}) {
        EXPECT_EQ(s->filters, QStringList{"Text file (*.txt)"});
        EXPECT_EQ(s->suffix, "txt");
        EXPECT_EQ(s->directory, QDir::currentPath())
            << "the first dialog opens in the current folder";
        EXPECT_EQ(s->mode, QFileDialog::AnyFile) << "a missing file's name is accepted";
    }
    EXPECT_EQ(open.accept, QFileDialog::AcceptOpen);
    EXPECT_EQ(save.accept, QFileDialog::AcceptSave);
    EXPECT_TRUE(save.confirmOverwrite);

    // The last name is preset, in its folder, in the other dialog.
    Write("a.txt", kBlank + "\r\n");
    Load(Path("a.txt").c_str());
    Dialog(nullptr, &save);
    form->SpeedButtonSave->Click();
    EXPECT_EQ(save.selected.toStdString(), Path("a.txt"));
    EXPECT_EQ(save.directory, dir.path());
}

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
        if (s.chosen && QFile::exists(QString::fromStdString(chosen)) &&
            std::string(s.command) == "Save")
            Answer(QMessageBox::Yes);
        Dialog(s.chosen ? chosen.c_str() : nullptr);
        const std::string command = s.command;
        (command == "Load"   ? form->SpeedButtonLoad
         : command == "Save" ? form->SpeedButtonSave
                             : form->SpeedButtonMerge)
            ->Click();
        EXPECT_EQ(form->OpenDialogSeq->FileName, Path(s.openName)) << where;
        EXPECT_EQ(form->SaveDialogSeq->FileName, Path(s.saveName)) << where;
        EXPECT_EQ(errors.size() - errorsBefore, s.fails ? 1u : 0u) << where;
    }
    EXPECT_EQ(Read("b.txt"), kBlank + "\r\n" + kTopBar + "\r\n");
    EXPECT_EQ(Read("a.txt"), kBlank + "\r\n" + kTopBar + "\r\n" + "c\r\n");
}

TEST_F(Files, CancelChangesNothing) {
    SetLines({kBlank, kTopBar, "free"}, 1);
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
    EXPECT_TRUE(Entries().isEmpty());
}

TEST_F(Files, ANameTypedWithoutExtensionGetsTxt) {
    Save(Path("plain").c_str());
    EXPECT_EQ(form->SaveDialogSeq->FileName, Path("plain.txt"));
    EXPECT_EQ(Read("plain.txt"), kBlank + "\r\n");
    Write("other.txt", kTopBar + "\r\n");
    Load(Path("other").c_str());
    EXPECT_EQ(form->OpenDialogSeq->FileName, Path("other.txt"));
    EXPECT_EQ(All(Lines()), std::vector<AnsiString>{kTopBar});
    EXPECT_TRUE(errors.empty());
}

TEST_F(Files, SavingOverAFileAsksFirst) {
    Write("old.txt", "old\r\n");
    QString question;
    bool stillOpen = false;
    Answer(QMessageBox::No, &question);
    WhenModal([&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        if (!dialog)
            return false;
        TypeName(dialog, Path("old.txt"));
        static_cast<QDialog*>(dialog)->accept(); // asks, and "No" keeps the dialog open
        stillOpen = dialog->isVisible();
        dialog->reject();
        return true;
    });
    form->SpeedButtonSave->Click();
    EXPECT_TRUE(question.contains("already exists")) << question.toStdString();
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(Read("old.txt"), "old\r\n");
    EXPECT_EQ(form->OpenDialogSeq->FileName, "");

    Answer(QMessageBox::Yes);
    Save(Path("old.txt").c_str());
    EXPECT_EQ(Read("old.txt"), kBlank + "\r\n");
}

// A folder whose name is not UTF-8 text cannot be shown by the dialog,
// which would open in another folder instead, where a typed name would
// overwrite some other file. The program says so and opens no dialog; in a
// folder it can show, a name it cannot show is left out of the name field.
TEST_F(Files, AFolderTheDialogCannotShowIsSaidSoAndNothingIsWritten) {
    // Paths as bytes: Path() and Write() go through Qt's text.
    const AnsiString top = dir.path().toStdString(), odd = "odd \xff\xfe",
                     oddFolder = top + "/" + odd;
    ASSERT_EQ(mkdir(oddFolder.c_str(), 0700), 0);
    std::string back(4096, '\0');
    ASSERT_NE(getcwd(back.data(), back.size()), nullptr);
    // No dialog may show: one that does is cancelled and counted.
    int dialogs = 0;
    QTimer* watch = ::WhenModal([&](QWidget* w) {
        if (auto* dialog = qobject_cast<QFileDialog*>(w)) {
            ++dialogs;
            dialog->reject();
        }
        return false;
    });
    const AnsiString said =
        "Cannot show folder \"" + oddFolder + "\" in a file dialog: its name is not UTF-8 text";
    struct Case {
        const char* how;
        AnsiString current, fileName;
    } cases[] = {
        {"started in it", oddFolder, ""},
        {"the last file's folder", top, oddFolder + "/a.txt"},
        {"the last file's folder, relative", top, odd + "/a.txt"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(chdir(c.current.c_str()), 0);
        for (TSpeedButton* button :
             {form->SpeedButtonLoad, form->SpeedButtonSave, form->SpeedButtonMerge}) {
            form->OpenDialogSeq->FileName = form->SaveDialogSeq->FileName = c.fileName;
            errors.clear();
            const State before = Now();
            button->Click();
            EXPECT_EQ(errors, std::vector<AnsiString>{said}) << c.how << ", " << button->Caption();
            EXPECT_EQ(Now(), before) << c.how << ", " << button->Caption();
        }
    }
    ASSERT_EQ(chdir(back.c_str()), 0);
    delete watch;
    EXPECT_EQ(dialogs, 0);

    // In a folder it can show, a file it cannot name: the dialog opens there
    // with an empty name field.
    const AnsiString oddFile = top + "/\xff.txt";
    const int fd = open(oddFile.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "x\r\n", 3), 3);
    close(fd);
    form->SaveDialogSeq->FileName = oddFile;
    Shown shown;
    Dialog(nullptr, &shown);
    form->SpeedButtonSave->Click();
    EXPECT_EQ(shown.directory, dir.path());
    EXPECT_EQ(shown.selected, dir.path()) << "no file is selected";
    struct stat info {};
    EXPECT_EQ(stat(oddFile.c_str(), &info), 0);
    EXPECT_EQ(info.st_size, 3);
    EXPECT_TRUE(Entries().isEmpty()) << "no file was written";
    EXPECT_EQ(unlink(oddFile.c_str()), 0);
    EXPECT_EQ(rmdir(oddFolder.c_str()), 0) << "nothing was written in it";
}

// ---- the commands

TEST_F(Files, LoadReplacesTheSequenceAndShowsItsFirstLine) {
    Write("two.txt", kTopBar + "\nsecond");
    SetLines({"a", "b", "c", "d"}, 3);
    Load(Path("two.txt").c_str());
    EXPECT_EQ(All(Lines()), (std::vector<AnsiString>{kTopBar, "second"}));
    EXPECT_EQ(Lines().ItemIndex(), 0);
    EXPECT_EQ(FrameBytes[0], 0xFF);
    EXPECT_TRUE(ListHasFocus());
    EXPECT_TRUE(errors.empty());
}

TEST_F(Files, MergeAppendsInFileOrderAndKeepsTheCurrentLine) {
    Write("two.txt", "x\r\ny\r\n");
    SetLines({"a", kTopBar, "c"}, 1);
    Merge(Path("two.txt").c_str());
    EXPECT_EQ(All(Lines()), (std::vector<AnsiString>{"a", kTopBar, "c", "x", "y"}));
    EXPECT_EQ(Lines().ItemIndex(), 1);
    EXPECT_EQ(FrameBytes[0], 0xFF);
    EXPECT_TRUE(ListHasFocus());
}

TEST_F(Files, AFileWithNoLinesStartsANewSequenceOrAddsNothing) {
    for (const AnsiString& empty : {AnsiString(), AnsiString("\0abc", 4)}) {
        Write("empty.txt", empty);
        SetLines({"a", kTopBar}, 1);
        Merge(Path("empty.txt").c_str());
        EXPECT_EQ(All(Lines()), (std::vector<AnsiString>{"a", kTopBar}));
        EXPECT_EQ(Lines().ItemIndex(), 1);
        EXPECT_EQ(form->SaveDialogSeq->FileName, Path("empty.txt"));

        form->SaveDialogSeq->FileName.clear();
        Load(Path("empty.txt").c_str());
        EXPECT_EQ(All(Lines()), std::vector<AnsiString>{BlankFrameLine});
        EXPECT_EQ(Lines().ItemIndex(), 0);
        EXPECT_EQ(Bytes(), (std::array<uint8_t, FrameSize>{}));
        EXPECT_EQ(form->SaveDialogSeq->FileName, Path("empty.txt"));
    }
    EXPECT_TRUE(errors.empty());
}

TEST_F(Files, OtherLinesAndHighBytesPassThroughUnchanged) {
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
    EXPECT_EQ(Read("out.txt"), file + file);
}

TEST_F(Files, SaveWritesTheTextFormAndChangesNothing) {
    SetLines({kBlank, kTopBar}, 1);
    const State before = Now();
    const TListView* view = ListViewOf(form->ListBoxFrames);
    const int heard = view->Heard().Total();
    Save(Path("two.txt").c_str());
    const AnsiString expected = kBlank + "\r\n" + kTopBar + "\r\n";
    ASSERT_EQ(expected.size(), 80u);
    EXPECT_EQ(Read("two.txt"), expected);
    State after = Now();
    after.openName = before.openName;
    after.saveName = before.saveName;
    EXPECT_EQ(after, before);
    EXPECT_EQ(view->Heard().Total(), heard);
    EXPECT_TRUE(ListHasFocus());
}

TEST_F(Files, LoadAndMergeTellTheListOnceEach) {
    AnsiString file;
    for (int i = 0; i < 5000; ++i)
        file += "db #" + IntToHex(unsigned(i % 256), 2) + "\r\n";
    Write("many.txt", file);
    const TListView* view = ListViewOf(form->ListBoxFrames);
    const TListView::News start = view->Heard();
    Load(Path("many.txt").c_str());
    EXPECT_EQ(Lines().Count(), 5000);
    EXPECT_EQ(view->Heard().resets - start.resets, 1);
    Merge(Path("many.txt").c_str());
    EXPECT_EQ(Lines().Count(), 10000);
    EXPECT_EQ(view->Heard().resets - start.resets, 2);
    EXPECT_EQ(view->Heard().inserts - start.inserts + view->Heard().removals - start.removals, 0);
}

// ---- failures: the exact message, and nothing changed but what comes before

TEST_F(Files, LoadAndMergeOfAFileThatCannotBeOpened) {
    struct Case {
        const char* name;
        int code;
    } cases[] = {{"missing.txt", ENOENT}, {"missing/x.txt", ENOENT}};
    SetLines({"a", kTopBar}, 1);
    form->SaveDialogSeq->FileName = Path("keep.txt");
    for (const Case& c : cases) {
        for (TSpeedButton* button : {form->SpeedButtonLoad, form->SpeedButtonMerge}) {
            errors.clear();
            State before = Now();
            Dialog(Path(c.name).c_str());
            button->Click();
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
    for (int i = 0; i < 6; ++i)
        big += "db #" + IntToHex(unsigned(i), 2) + "\r\n";
    Write("big.txt", big);
    Load(Path("seq.txt").c_str());
    form->SpeedButtonNext->Click();
    Lines().SetMaxCount(5);
    const TListView* view = ListViewOf(form->ListBoxFrames);
    const int heard = view->Heard().Total();
    for (TSpeedButton* button : {form->SpeedButtonLoad, form->SpeedButtonMerge}) {
        errors.clear();
        State before = Now();
        Dialog(Path("big.txt").c_str());
        button->Click();
        before.openName = Path("big.txt");
        EXPECT_EQ(Now(), before) << button->Caption();
        EXPECT_EQ(errors, std::vector<AnsiString>{"Unable to insert a line"}) << button->Caption();
        EXPECT_EQ(view->Heard().Total(), heard) << button->Caption();
    }
    EXPECT_EQ(Lines().ItemIndex(), 1);
    EXPECT_EQ(FrameBytes[0], 0xFF);

    // The save dialog still proposes seq.txt: saving there keeps its bytes.
    errors.clear();
    Shown save;
    Dialog(nullptr, &save);
    form->SpeedButtonSave->Click();
    EXPECT_EQ(save.selected.toStdString(), Path("seq.txt"));
    Answer(QMessageBox::Yes);
    Save(Path("seq.txt").c_str());
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(Read("seq.txt"), previous);

    // Within the limit, Merge adds the whole file.
    Lines().SetMaxCount(9);
    Merge(Path("big.txt").c_str());
    EXPECT_EQ(Lines().Count(), 9);
    EXPECT_EQ(Lines().ItemIndex(), 1);
}

// A file that may not be written: read-only for a user, immutable for the
// superuser, whom permissions do not stop. Returns the error code that
// writing it gives, or 0 when the system offers neither.
int MakeUnwritable(const AnsiString& path) {
    if (geteuid() != 0)
        return chmod(path.c_str(), 0444) == 0 ? EACCES : 0;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    int flags = 0;
    const bool done = fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
                      (flags |= FS_IMMUTABLE_FL, ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
    if (fd >= 0)
        close(fd);
    return done ? EPERM : 0;
}

void MakeWritable(const AnsiString& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    int flags = 0;
    if (fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_IMMUTABLE_FL)) {
        flags &= ~FS_IMMUTABLE_FL;
        ioctl(fd, FS_IOC_SETFLAGS, &flags);
    }
    if (fd >= 0)
        close(fd);
    chmod(path.c_str(), 0644);
}

TEST_F(Files, SaveThatCannotCreateTheFile) {
    Write("locked.txt", "locked\r\n");
    const int locked = MakeUnwritable(Path("locked.txt"));
    struct Case {
        const char* name;
        int code;
    } cases[] = {{"no folder/x.txt", ENOENT}, {"locked.txt", locked}};
    for (const Case& c : cases) {
        if (c.code == 0) {
            MakeWritable(Path("locked.txt"));
            GTEST_SKIP() << "no way here to make a file unwritable (immutable files need "
                            "the right and a file system that has them): "
                         << c.name << " not tried";
        }
        errors.clear();
        State before = Now();
        if (QFile::exists(QString::fromStdString(Path(c.name))))
            Answer(QMessageBox::Yes);
        Dialog(Path(c.name).c_str());
        form->SpeedButtonSave->Click();
        before.openName = before.saveName = Path(c.name);
        EXPECT_EQ(Now(), before) << c.name;
        EXPECT_EQ(errors, std::vector<AnsiString>{"Cannot create file \"" + Path(c.name) + "\". " +
                                                  Reason(c.code)})
            << c.name;
    }
    MakeWritable(Path("locked.txt"));
    EXPECT_EQ(Read("locked.txt"), "locked\r\n");
    EXPECT_EQ(Entries(), QStringList{"locked.txt"});
}

TEST_F(Files, AFailingWriteKeepsTheOldFile) {
    AnsiString old(100, 'o');
    Write("seq.txt", old);
    SetLines(std::vector<AnsiString>(10, kTopBar));
    {
        // The system refuses to write more than 16 bytes into any file.
        const FileSizeLimit limit(16);
        ASSERT_TRUE(limit.Set());
        Answer(QMessageBox::Yes);
        Save(Path("seq.txt").c_str());
    }
    EXPECT_EQ(errors, std::vector<AnsiString>{"Stream write error"});
    EXPECT_EQ(Read("seq.txt"), old);
    EXPECT_EQ(Entries(), QStringList{"seq.txt"}) << "the new file was left behind";
    EXPECT_EQ(form->OpenDialogSeq->FileName, Path("seq.txt"));
}

TEST_F(Files, TheErrorBoxShowsTheMessageAndGivesTheFocusBack) {
    Application->OnException = nullptr;
    QString shown;
    Dialog(Path("missing.txt").c_str());
    Answer(QMessageBox::Ok, &shown);
    form->SpeedButtonLoad->Click();
    EXPECT_EQ(shown.toStdString(),
              "Cannot open file \"" + Path("missing.txt") + "\". " + Reason(ENOENT) + ".");
    EXPECT_TRUE(ListHasFocus());
}

// ---- the clipboard

AnsiString ClipboardBytes(const QString& format = "text/plain") {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data)
        return "<nothing>";
    const QByteArray b = data->data(format);
    return AnsiString(b.constData(), size_t(b.size()));
}

TEST_F(Files, ClipboardHoldsTheTextFormAndTheTerminator) {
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
        auto* other = new QMimeData;
        other->setHtml("<b>someone else's</b>");
        QGuiApplication::clipboard()->setMimeData(other);
        form->SpeedButtonClipboard->Click();
        AnsiString expected;
        for (const AnsiString& l : c.lines)
            expected += l + "\r\n";
        expected += "db #ff\n";
        EXPECT_EQ(ClipboardBytes(), expected) << c.what;
        EXPECT_EQ(expected.size(), c.size) << c.what;
        EXPECT_EQ(ClipboardBytes("text/plain;charset=utf-8"),
                  QString::fromLatin1(expected.c_str()).toUtf8().toStdString())
            << c.what;
        EXPECT_FALSE(QGuiApplication::clipboard()->mimeData()->hasHtml()) << c.what;
        EXPECT_EQ(Now(), before) << c.what;
        form->SpeedButtonClipboard->Click();
        EXPECT_EQ(ClipboardBytes(), expected) << c.what << ", copied twice";
    }
    EXPECT_TRUE(errors.empty());
}

TEST(ClipboardObject, IsMadeOnceOnFirstUse) {
    TClipboard* first = Clipboard();
    EXPECT_EQ(Clipboard(), first);
    EXPECT_EQ(Application->FindComponent("Clipboard"), first);
}

} // namespace
