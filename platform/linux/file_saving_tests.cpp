// Saving line lists as files: the saving file's name, the old file whole on
// every failure, the mode a file keeps or gets, links followed, and pipes
// and devices refused as targets.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Classes.h"
#include "platform/linux/file_saving_testing.h"
#include "tests/TempFolder.h"

namespace {

using namespace file_saving_testing;

TEST(SavingFile, IsNamedAfterTheTargetWithinTheNameLimit) {
    const AnsiString ending = ".saving-XXXXXX";
    struct Case {
        const char* what;
        AnsiString name;
        AnsiString kept; // of the name, before the ending
    } cases[] = {
        {"short name", "seq.txt", "seq.txt"},
        {"just fits", AnsiString(241, 'n'), AnsiString(241, 'n')},
        {"longest name", AnsiString(255, 'n'), AnsiString(241, 'n')},
        {"cut before a UTF-8 character", AnsiString(240, 'a') + "\xC3\xA9" + AnsiString(20, 'b'),
         AnsiString(240, 'a')},
        {"cut after a UTF-8 character", AnsiString(239, 'a') + "\xC3\xA9" + AnsiString(20, 'b'),
         AnsiString(239, 'a') + "\xC3\xA9"},
        {"a four-byte character", AnsiString(238, 'a') + "\xF0\x9F\x98\x80" + "bbbbbbbbbbbbbbbb",
         AnsiString(238, 'a')},
        {"Latin-1 bytes lose at most three", AnsiString(200, 'a') + AnsiString(60, '\xA9'),
         AnsiString(200, 'a') + AnsiString(38, '\xA9')},
    };
    for (const Case& c : cases) {
        const AnsiString pattern = SavingFilePattern(c.name, 255);
        EXPECT_EQ(pattern, c.kept + ending) << c.what;
        EXPECT_LE(pattern.size(), 255u) << c.what;
    }
}

// ---- saving: the old file stays whole on every failure

TEST_F(FileSaving, SaveThatCannotCreateTheFileKeepsEverything) {
    ASSERT_TRUE(MakeFolder("folder.txt"));
    Write("plain", "a file, not a folder");
    TStringList list;
    list.Add(kTopBar);
    struct Case {
        const char* name;
        const char* reason;
    } cases[] = {
        {"no folder/seq.txt", "No such file or directory"},
        {"folder.txt", "Is a directory"},
        {"plain/seq.txt", "Not a directory"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SaveMessage(list, Path(c.name)),
                  "Cannot create file \"" + Path(c.name) + "\". " + AnsiString(c.reason));
    EXPECT_EQ(Entries(), (Names{"folder.txt", "plain"}));
    EXPECT_TRUE(Entries("folder.txt").empty());
}

TEST_F(FileSaving, AReadOnlyFileOrFolderIsNotReplaced) {
    // A file nobody but its owner may write, in a folder open to everybody;
    // a file anybody may write, in a folder where nobody may make a new one,
    // when the user's cache folder takes no backup either (writing in place
    // with no backup could lose the file); and a new file in that folder.
    Write("readonly.txt", "old text\r\n");
    ASSERT_EQ(chmod(Path("readonly.txt").c_str(), 0444), 0);
    ASSERT_TRUE(MakeFolder("closed"));
    Write("closed/seq.txt", "old text\r\n");
    ASSERT_EQ(chmod(Path("closed/seq.txt").c_str(), 0666), 0);
    ASSERT_EQ(chmod(Path("closed").c_str(), 0555), 0);
    ASSERT_EQ(chmod(Folder().c_str(), 0777), 0);

    for (const char* name : {"readonly.txt", "closed/seq.txt", "closed/new.txt"}) {
        const AnsiString path = Path(name);
        const AnsiString noCache = Path("closed");
        const AnsiString message = AsOrdinaryUser([&] { return SaveTopBar(path, noCache); });
        // The backup of a file whose folder takes none goes to the cache
        // folder; when that cannot be made, the message names it.
        const AnsiString failed =
            AnsiString(name) == "closed/seq.txt" ? noCache + "/vorkan" : path;
        EXPECT_EQ(message, "Cannot create file \"" + failed + "\". Permission denied");
        EXPECT_EQ(Read(name), AnsiString(name) == "closed/new.txt" ? "<missing>" : "old text\r\n")
            << name;
    }
    chmod(Path("closed").c_str(), 0755);
    EXPECT_EQ(Entries(), (Names{"closed", "readonly.txt"}));
    EXPECT_EQ(Entries("closed"), Names{"seq.txt"});
}

TEST_F(FileSaving, AWriteThatFailsKeepsTheOldFile) {
    const AnsiString old = "old text\r\n";
    Write("seq.txt", old);
    TStringList list;
    for (int i = 0; i < 100; ++i)
        list.Add(kTopBar);
    EXPECT_EQ(SaveMessageUnderSizeLimit(list, Path("seq.txt"), 64), "Stream write error");
    EXPECT_EQ(Read("seq.txt"), old);
    EXPECT_EQ(Entries(), Names{"seq.txt"}) << "the new file was left behind";
}

// A full disk: a small file system of its own, filled up, in a child process
// with its own view of the mounts. Needs the right to mount.
TEST_F(FileSaving, AFullDiskKeepsTheOldFile) {
    const AnsiString root = Path("small");
    ASSERT_TRUE(MakeFolder("small"));
    const AnsiString out = InChild([&] {
        if (unshare(CLONE_NEWNS) != 0 ||
            mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", root.c_str(), "tmpfs", 0, "size=64k") != 0) {
            return AnsiString("skip");
        }
        const AnsiString old = "old text\r\n";
        const AnsiString seq = root + "/seq.txt";
        const int fd = open(seq.c_str(), O_WRONLY | O_CREAT, 0644);
        (void)!write(fd, old.data(), old.size());
        close(fd);
        const int fill = open((root + "/fill").c_str(), O_WRONLY | O_CREAT, 0644);
        const AnsiString block(4096, 'f');
        while (write(fill, block.data(), block.size()) > 0) {
        }
        close(fill);
        TStringList list;
        for (int i = 0; i < 1000; ++i)
            list.Add(kTopBar);
        AnsiString out = SaveMessage(list, seq);
        out += Read("small/seq.txt") == old ? "|old file whole" : "|old file lost";
        out += "|";
        for (const std::string& name : Entries("small"))
            out += (out.back() == '|' ? "" : ",") + name;
        return out;
    });
    if (out == "skip")
        GTEST_SKIP() << "no right to mount a small file system here";
    EXPECT_EQ(out, "Stream write error|old file whole|fill,seq.txt");
}

// The new file is named after the target: a target whose name has the
// longest length the folder allows is saved all the same.
TEST_F(FileSaving, TheLongestNameIsSaved) {
    const long nameMax = pathconf(Folder().c_str(), _PC_NAME_MAX);
    ASSERT_GT(nameMax, 14);
    for (const AnsiString& name :
         {AnsiString(size_t(nameMax), 'n'), AnsiString(size_t(nameMax) - 14, 'm')}) {
        Write(name.c_str(), "old\r\n");
        TStringList list;
        list.Add(kTopBar);
        EXPECT_EQ(SaveMessage(list, Path(name.c_str())), "saved") << name.size();
        EXPECT_EQ(Read(name.c_str()), kTopBar + "\r\n") << name.size();
        EXPECT_EQ(Entries().size(), 1) << name.size();
        std::filesystem::remove(FsPath(Path(name.c_str())));
    }
}

TEST_F(FileSaving, SaveKeepsPermissionsAndFollowsLinks) {
    TStringList list;
    list.Add(kTopBar);

    Write("kept.txt", "old\r\n");
    ASSERT_EQ(chmod(Path("kept.txt").c_str(), 0640), 0);
    list.SaveToFile(Path("kept.txt"));
    struct stat info {};
    ASSERT_EQ(stat(Path("kept.txt").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);

    const mode_t oldMask = umask(027);
    list.SaveToFile(Path("new.txt"));
    umask(oldMask);
    ASSERT_EQ(stat(Path("new.txt").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u) << "a new file gets what the umask allows";

    ASSERT_EQ(symlink("kept.txt", Path("link.txt").c_str()), 0);
    list.Add("more");
    list.SaveToFile(Path("link.txt"));
    EXPECT_EQ(Read("kept.txt"), list.Text());
    struct stat linkInfo {};
    ASSERT_EQ(lstat(Path("link.txt").c_str(), &linkInfo), 0);
    EXPECT_TRUE(S_ISLNK(linkInfo.st_mode)) << "the link was replaced by a file";
    EXPECT_EQ(Entries(), (Names{"kept.txt", "link.txt", "new.txt"}));
}

// Writing a pipe or a device could wait for ever on its reader: such a file
// is refused, and nothing reaches the reader.
TEST_F(FileSaving, APipeOrDeviceIsNotSavedTo) {
    ASSERT_EQ(mkfifo(Path("pipe.txt").c_str(), 0644), 0);
    const int reader = open(Path("pipe.txt").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    ASSERT_EQ(symlink("/dev/null", Path("null.txt").c_str()), 0);
    TStringList list;
    list.Add(kTopBar);
    for (const char* name : {"pipe.txt", "null.txt"})
        EXPECT_EQ(SaveMessage(list, Path(name)),
                  "Cannot create file \"" + Path(name) + "\". Operation not supported");
    char buffer[64];
    EXPECT_LE(read(reader, buffer, sizeof buffer), 0) << "the reader was given bytes";
    close(reader);
}

} // namespace
