// The file commands through the real window where only Linux's own calls
// make the case: a folder whose name is no text, a file made unwritable, a
// limit on the size of a file. The rest is in files_tests.cpp.
#include "tests/FileSizeLimit.h"
#include "tests/FilesFixture.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <linux/fs.h>
#include <memory>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A folder whose name is not UTF-8 text cannot be shown by the dialog,
// which would open in another folder instead, where a typed name would
// overwrite some other file. The program says so and opens no dialog; in a
// folder it can show, a name it cannot show is left out of the name field.
TEST_F(Files, AFolderTheDialogCannotShowIsSaidSoAndNothingIsWritten) {
    const AnsiString top = Folder(), odd = "odd \xff\xfe", oddFolder = top + "/" + odd;
    ASSERT_EQ(mkdir(oddFolder.c_str(), 0700), 0);
    std::string back(4096, '\0');
    ASSERT_NE(getcwd(back.data(), back.size()), nullptr);
    // No dialog may show: one that does is cancelled and counted.
    std::unique_ptr<drive::TModalWait> watch = drive::CancelEveryFileDialog();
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
    EXPECT_EQ(watch->Answered(), 0);
    watch.reset();

    // In a folder it can show, a file it cannot name: the dialog opens there
    // with an empty name field.
    const AnsiString oddFile = top + "/\xff.txt";
    const int fd = open(oddFile.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "x\r\n", 3), 3);
    close(fd);
    form->SaveDialogSeq->FileName = oddFile;
    drive::TShownFileDialog shown;
    Dialog(nullptr, &shown);
    form->SpeedButtonSave->Click();
    EXPECT_EQ(shown.Folder, Folder());
    EXPECT_EQ(shown.Name, "") << "no file is selected";
    struct stat info {};
    EXPECT_EQ(stat(oddFile.c_str(), &info), 0);
    EXPECT_EQ(info.st_size, 3);
    EXPECT_EQ(Entries(), (Names{odd, "\xff.txt"})) << "no file was written";
    EXPECT_EQ(unlink(oddFile.c_str()), 0);
    EXPECT_EQ(rmdir(oddFolder.c_str()), 0) << "nothing was written in it";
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
        if (std::filesystem::exists(FsPath(Path(c.name))))
            Answer(TBoxAnswer::Yes);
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
    EXPECT_EQ(Entries(), Names{"locked.txt"});
}

TEST_F(Files, AFailingWriteKeepsTheOldFile) {
    AnsiString old(100, 'o');
    Write("seq.txt", old);
    SetLines(std::vector<AnsiString>(10, kTopBar));
    {
        // The system refuses to write more than 16 bytes into any file.
        const FileSizeLimit limit(16);
        ASSERT_TRUE(limit.Set());
        Answer(TBoxAnswer::Yes);
        Save(Path("seq.txt").c_str());
    }
    EXPECT_EQ(errors, std::vector<AnsiString>{"Stream write error"});
    EXPECT_EQ(Read("seq.txt"), old);
    EXPECT_EQ(Entries(), Names{"seq.txt"}) << "the new file was left behind";
    EXPECT_EQ(form->OpenDialogSeq->FileName, Path("seq.txt"));
}

} // namespace
