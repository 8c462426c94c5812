// Saving in place and through links: a file mounted over another, a path as
// long as open() takes, the leftovers of killed saves, a write in place that
// fails or has no room for its backup, and links that dangle or that the
// system refuses to follow.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <grp.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Classes.h"
#include "platform/linux/file_saving_testing.h"
#include "tests/TempFolder.h"

namespace {

using namespace file_saving_testing;

// Runs `body` as the user `uid` (with a group of the same number) in a child
// process of the superuser's. Gives what `body` gives.
AnsiString AsUser(uid_t uid, const std::function<AnsiString()>& body) {
    return InChild([&] {
        return setgroups(0, nullptr) == 0 && setgid(uid) == 0 && setuid(uid) == 0
                   ? body()
                   : "could not become user " + std::to_string(uid);
    });
}

// fs.protected_symlinks on, as most systems have it, for the life of the
// object; put back as it was after.
class ProtectedSymlinks {
public:
    ProtectedSymlinks() {
        if (Read() == '1') {
            on_ = true;
        } else if (Write('1') && Read() == '1') {
            on_ = restore_ = true;
        }
    }
    ~ProtectedSymlinks() {
        if (restore_)
            Write('0');
    }
    bool On() const { return on_; }

private:
    static constexpr const char* kSetting = "/proc/sys/fs/protected_symlinks";
    static char Read() {
        char value = 0;
        FILE* f = std::fopen(kSetting, "r");
        if (f) {
            value = char(std::fgetc(f));
            std::fclose(f);
        }
        return value;
    }
    static bool Write(char value) {
        FILE* f = std::fopen(kSetting, "w");
        if (!f)
            return false;
        const bool written = std::fputc(value, f) != EOF;
        return std::fclose(f) == 0 && written;
    }
    bool on_ = false, restore_ = false;
};

// A file mounted over another cannot be renamed over: it is written in
// place. Needs the right to mount, in a child with its own view of the mounts.
TEST_F(FileSaving, ABindMountedFileIsWrittenInPlace) {
    Write("source.txt", "old text\r\n");
    Write("seq.txt", "under the mount\r\n");
    const AnsiString source = Path("source.txt"), target = Path("seq.txt");
    const AnsiString out = InChild([&] {
        if (unshare(CLONE_NEWNS) != 0 ||
            mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount(source.c_str(), target.c_str(), nullptr, MS_BIND, nullptr) != 0)
            return AnsiString("skip");
        TStringList list;
        list.Add(kTopBar);
        return SaveMessage(list, target);
    });
    if (out == "skip")
        GTEST_SKIP() << "no right to mount here";
    EXPECT_EQ(out, "saved");
    EXPECT_EQ(Read("source.txt"), kTopBar + "\r\n");
    EXPECT_EQ(Read("seq.txt"), "under the mount\r\n");
    EXPECT_EQ(Entries(), (Names{"seq.txt", "source.txt"})) << "a backup was left";
}

// A path as long as open() takes (4,090 bytes) is saved, by the rename way
// and in place: the new file's and the backup's longer names are made
// relative to the folder.
TEST_F(FileSaving, APathAsLongAsOpenTakesIsSaved) {
    AnsiString path = Path("");
    const AnsiString part(200, 'd');
    while (path.size() + part.size() + 1 < 4090 - 8) {
        path += "/" + part;
        ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
    }
    path += "/" + AnsiString(4090 - path.size() - 1, 's');
    ASSERT_EQ(path.size(), 4090u);
    const AnsiString second = Path("second.txt");
    TStringList list;
    list.Add(kTopBar);
    for (bool inPlace : {false, true}) {
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(write(fd, "old\r\n", 5), 5);
        close(fd);
        if (inPlace) {
            ASSERT_EQ(link(path.c_str(), second.c_str()), 0);
        }
        EXPECT_EQ(SaveMessage(list, path), "saved") << inPlace;
        TStringList back;
        back.LoadFromFile(path);
        EXPECT_EQ(back.Text(), list.Text()) << inPlace;
    }
    EXPECT_EQ(Read("second.txt"), kTopBar + "\r\n");
}

// A save that succeeds, by either way, removes the new files killed saves of
// the same file left (part of a text never saved), and nothing else: not one
// a running save holds, not another file's, not a backup.
TEST_F(FileSaving, ASuccessfulSaveRemovesItsOwnLeftoversOnly) {
    TStringList list;
    list.Add(kTopBar);
    for (bool inPlace : {false, true}) {
        for (const auto& entry : Entries())
            std::filesystem::remove(FsPath(Path(entry)));
        Write("seq.txt", "old text\r\n");
        for (const char* name : {"seq.txt.saving-aB3dE9", "seq.txt.saving-000000",
                                 "other.txt.saving-aB3dE9", "seq.txt.backup-aB3dE9",
                                 "seq.txt.saving-in-use", "seq.txt.saving-held1"})
            Write(name, "part of a text");
        const AnsiString held = Path("seq.txt.saving-Held01");
        ASSERT_EQ(rename(Path("seq.txt.saving-held1").c_str(), held.c_str()), 0);
        const int lock = open(held.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_EQ(flock(lock, LOCK_EX), 0);
        if (inPlace) {
            ASSERT_EQ(link(Path("seq.txt").c_str(), Path("second").c_str()), 0);
        }
        EXPECT_EQ(SaveMessage(list, Path("seq.txt")), "saved") << inPlace;
        close(lock);
        Names expected = {"other.txt.saving-aB3dE9", "seq.txt", "seq.txt.backup-aB3dE9",
                                "seq.txt.saving-Held01", "seq.txt.saving-in-use"};
        if (inPlace)
            expected.insert(expected.begin() + 1, "second");
        EXPECT_EQ(Entries(), expected) << (inPlace ? "in place" : "rename way");
    }
}

// When the writing in place fails, the old bytes go back and the backup goes.
TEST_F(FileSaving, AFailingWriteInPlacePutsTheOldBytesBack) {
    const AnsiString old = "old text\r\n";
    Write("seq.txt", old);
    ASSERT_EQ(link(Path("seq.txt").c_str(), Path("other.txt").c_str()), 0);
    TStringList list;
    for (int i = 0; i < 100; ++i)
        list.Add(kTopBar);
    EXPECT_EQ(SaveMessageUnderSizeLimit(list, Path("seq.txt"), 64), "Stream write error");
    EXPECT_EQ(Read("seq.txt"), old);
    EXPECT_EQ(Read("other.txt"), old);
    EXPECT_EQ(KeptOf(Path("seq.txt")).links, 2u);
    EXPECT_EQ(Entries(), (Names{"other.txt", "seq.txt"})) << "the backup was left";
}

// Old bytes that no file may hold under the limit cannot be kept in a
// backup: the save is refused before the file is touched.
TEST_F(FileSaving, AnInPlaceSaveWithNoRoomForTheBackupIsRefused) {
    const AnsiString old(200, 'o');
    Write("seq.txt", old);
    ASSERT_EQ(link(Path("seq.txt").c_str(), Path("other.txt").c_str()), 0);
    TStringList list;
    list.Add(kTopBar);
    EXPECT_EQ(SaveMessageUnderSizeLimit(list, Path("seq.txt"), 64),
              "Cannot create file \"" + Path("seq.txt") + "\". " + SysErrorMessage(EFBIG));
    EXPECT_EQ(Read("seq.txt"), old);
    EXPECT_EQ(Entries(), (Names{"other.txt", "seq.txt"})) << "the backup was left";
}

// A link to a file that is not there yet: the file is made where the link
// points, and the link stays a link.
TEST_F(FileSaving, ADanglingLinkGetsItsFileMade) {
    ASSERT_TRUE(MakeFolder("sub"));
    ASSERT_EQ(symlink("sub/first.txt", Path("relative.txt").c_str()), 0);
    ASSERT_EQ(symlink(Path("sub/second.txt").c_str(), Path("absolute.txt").c_str()), 0);
    ASSERT_EQ(symlink("relative.txt", Path("chain.txt").c_str()), 0);
    ASSERT_EQ(symlink("loop.txt", Path("loop.txt").c_str()), 0);
    TStringList list;
    list.Add(kTopBar);
    EXPECT_EQ(SaveMessage(list, Path("chain.txt")), "saved");
    EXPECT_EQ(SaveMessage(list, Path("absolute.txt")), "saved");
    EXPECT_EQ(Read("sub/first.txt"), kTopBar + "\r\n");
    EXPECT_EQ(Read("sub/second.txt"), kTopBar + "\r\n");
    for (const char* name : {"relative.txt", "absolute.txt", "chain.txt"}) {
        struct stat info {};
        ASSERT_EQ(lstat(Path(name).c_str(), &info), 0);
        EXPECT_TRUE(S_ISLNK(info.st_mode)) << name << " was replaced by a file";
    }
    EXPECT_EQ(SaveMessage(list, Path("loop.txt")),
              "Cannot create file \"" + Path("loop.txt") + "\". " + SysErrorMessage(ELOOP));
    EXPECT_EQ(Entries("sub"), (Names{"first.txt", "second.txt"}));
}

// Save goes where open() of the name goes, so the system's refusals are its
// refusals: a link one user planted in a sticky folder open to all is not
// followed for another user (fs.protected_symlinks), whether its file exists
// or not. Load says the same; the user's own link there is followed.
TEST_F(FileSaving, ALinkTheSystemRefusesToFollowIsNotSavedThrough) {
    if (geteuid() != 0)
        GTEST_SKIP() << "two users take the superuser to become them";
    const ProtectedSymlinks protect;
    if (!protect.On())
        GTEST_SKIP() << "fs.protected_symlinks is 0 here and cannot be set to 1";
    const uid_t planter = 4242, owner = 4343;
    ASSERT_EQ(mkdir(Path("shared").c_str(), 0), 0);
    ASSERT_EQ(chmod(Path("shared").c_str(), 01777), 0);
    ASSERT_EQ(mkdir(Path("home").c_str(), 0700), 0);
    ASSERT_EQ(chown(Path("home").c_str(), owner, owner), 0);
    Write("home/important.txt", "precious\r\n");
    ASSERT_EQ(chown(Path("home/important.txt").c_str(), owner, owner), 0);
    const AnsiString planted = AsUser(planter, [&] {
        const bool made =
            symlink(Path("home/important.txt").c_str(), Path("shared/seq.txt").c_str()) == 0 &&
            symlink(Path("home/new.txt").c_str(), Path("shared/new.txt").c_str()) == 0;
        return AnsiString(made ? "planted" : "not planted");
    });
    ASSERT_EQ(planted, "planted");

    const AnsiString refused = ". " + SysErrorMessage(EACCES);
    const struct {
        const char* name;
        AnsiString saveSays, loadSays;
    } cases[] = {
        {"shared/seq.txt", "Cannot create file \"" + Path("shared/seq.txt") + "\"" + refused,
         "Cannot open file \"" + Path("shared/seq.txt") + "\"" + refused},
        {"shared/new.txt", "Cannot create file \"" + Path("shared/new.txt") + "\"" + refused,
         "Cannot open file \"" + Path("shared/new.txt") + "\"" + refused},
    };
    for (const auto& c : cases) {
        const AnsiString said = AsUser(owner, [&] {
            AnsiString load = "loaded";
            try {
                TStringList back;
                back.LoadFromFile(Path(c.name));
            } catch (const Exception& e) {
                load = e.Message();
            }
            return SaveTopBar(Path(c.name), Path("home/cache")) + "\n" + load;
        });
        EXPECT_EQ(said, c.saveSays + "\n" + c.loadSays) << c.name;
    }
    EXPECT_EQ(Read("home/important.txt"), "precious\r\n");
    EXPECT_EQ(Entries("home"), Names{"important.txt"});
    EXPECT_EQ(Entries("shared"), (Names{"new.txt", "seq.txt"}));

    // The same folder, the same file, the owner's own link: followed.
    const AnsiString own = AsUser(owner, [&] {
        return symlink(Path("home/important.txt").c_str(), Path("shared/mine.txt").c_str()) == 0
                   ? SaveTopBar(Path("shared/mine.txt"), Path("home/cache"))
                   : AnsiString("no link made");
    });
    EXPECT_EQ(own, "saved");
    EXPECT_EQ(Read("home/important.txt"), kTopBar + "\r\n");
}

} // namespace
