// Saving line lists as files: the old file stays whole on every failure, a
// save keeps what the file was besides its text (links, owner, group, mode,
// attributes), and pipes, devices and dangling links as targets.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <linux/fs.h>
#include <map>
#include <ostream>
#include <sched.h>
#include <sys/mount.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "platform/Classes.h"
#include "tests/TempFolder.h"
#include "tests/ChildOutput.h"
#include "tests/FileSizeLimit.h"

namespace {

using FileSaving = TempFolderTest;

// The error message of a save, or "saved".
AnsiString SaveMessage(const TStrings& list, const AnsiString& path) {
    try {
        list.SaveToFile(path);
        return "saved";
    } catch (const Exception& e) {
        return e.Message();
    }
}

// The error message of saving the one line kTopBar over `path`, with the
// user's cache folder (where the backup goes when the file's own folder
// takes none) at `cache`.
AnsiString SaveTopBar(const AnsiString& path, const AnsiString& cache) {
    TStringList list;
    list.Add(kTopBar);
    setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    const AnsiString message = SaveMessage(list, path);
    unsetenv("XDG_CACHE_HOME");
    return message;
}

// Runs `body` in a child process; gives what it gives.
AnsiString InChild(const std::function<AnsiString()>& body) {
    return ChildOutput([&](int out) {
        const AnsiString said = body();
        (void)!write(out, said.data(), said.size());
        return 0;
    });
}

// The error message of a save while no file may grow beyond `bytes`, made in
// a child process where SIGXFSZ ends the process as it does by default, as
// in a program started under such a limit: "killed" when it did.
AnsiString SaveMessageUnderSizeLimit(const TStrings& list, const AnsiString& path, rlim_t bytes) {
    const AnsiString said = InChild([&] {
        const FileSizeLimit limit(bytes);
        if (!limit.Set())
            return AnsiString("the size limit was not taken");
        std::signal(SIGXFSZ, SIG_DFL);
        return SaveMessage(list, path);
    });
    return said.empty() ? "killed" : said;
}

// Runs `body` with the rights of an ordinary user, whom permissions do stop:
// as the superuser in a child process that gives its rights up first,
// otherwise right here. Gives what `body` gives.
AnsiString AsOrdinaryUser(const std::function<AnsiString()>& body) {
    if (geteuid() != 0)
        return body();
    return InChild([&] {
        return setgroups(0, nullptr) == 0 && setgid(65534) == 0 && setuid(65534) == 0
                   ? body()
                   : "could not become an ordinary user";
    });
}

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

// ---- what a save keeps

// A file's attributes by name and value.
std::map<AnsiString, AnsiString> Attributes(const AnsiString& path) {
    std::map<AnsiString, AnsiString> found;
    char names[4096];
    const ssize_t size = listxattr(path.c_str(), names, sizeof names);
    for (ssize_t at = 0; at < size;) {
        const AnsiString name(names + at);
        char value[4096];
        const ssize_t n = getxattr(path.c_str(), name.c_str(), value, sizeof value);
        found[name] = n < 0 ? "<unreadable>" : AnsiString(value, size_t(n));
        at += ssize_t(name.size()) + 1;
    }
    return found;
}

// An access list of the system's own form: owner rw, user `uid` r, group r,
// mask rw, others nothing.
AnsiString AccessList(uid_t uid) {
    AnsiString bytes;
    auto put = [&](uint32_t value, int size) {
        for (int i = 0; i < size; ++i)
            bytes += char((value >> (8 * i)) & 0xFF);
    };
    put(2, 4); // version
    const struct {
        uint16_t tag, perm;
        uint32_t id;
    } entries[] = {
        {0x01, 6, ~0u}, {0x02, 4, uint32_t(uid)}, {0x04, 4, ~0u}, {0x10, 6, ~0u}, {0x20, 0, ~0u}};
    for (const auto& e : entries) {
        put(e.tag, 2);
        put(e.perm, 2);
        put(e.id, 4);
    }
    return bytes;
}

// What a save must leave of a file besides its text.
struct Kept {
    ino_t inode;
    nlink_t links;
    uid_t owner;
    gid_t group;
    mode_t mode;
    std::map<AnsiString, AnsiString> attributes;
    bool operator==(const Kept&) const = default;
};
Kept KeptOf(const AnsiString& path) {
    struct stat info {};
    stat(path.c_str(), &info);
    return {info.st_ino, info.st_nlink,        info.st_uid,
            info.st_gid, info.st_mode & 07777, Attributes(path)};
}
std::ostream& operator<<(std::ostream& out, const Kept& k) {
    out << "links " << k.links << ", " << k.owner << ":" << k.group << " " << std::oct << k.mode
        << std::dec << ",";
    for (const auto& [name, value] : k.attributes)
        out << " " << name << " (" << value.size() << " bytes)";
    return out;
}

// Saves by the superuser and by an ordinary user (nobody) over files whose
// links, owner, group, mode or attributes a new file renamed over them would
// not keep, in folders where a new file cannot take their place: each keeps
// all of it, holds the new text, and no backup or new file stays behind.
TEST_F(FileSaving, ASaveKeepsWhatTheFileWas) {
    const uid_t nobody = 65534;
    const gid_t nogroup = 65534;
    const bool root = geteuid() == 0;
    struct Case {
        const char* what;
        bool byNobody;
        // Folder owner, folder mode; file owner, group, mode.
        uid_t folderOwner;
        mode_t folderMode;
        uid_t owner;
        gid_t group;
        mode_t mode;
        bool secondLink, attributes;
    } cases[] = {
        {"a second link", false, 0, 0755, 0, 0, 0644, true, false},
        {"attributes and an access list", false, 0, 0755, 0, 0, 0640, false, true},
        {"a second link and attributes", false, 0, 0755, 0, 0, 0640, true, true},
        {"a group the user may not give", true, nobody, 0755, nobody, 0, 0660, false, false},
        {"an owner the user may not give", true, nobody, 0755, 0, nogroup, 0664, false, false},
        {"a folder that takes no new file", true, 0, 0555, 0, 0, 0666, false, false},
        {"another user's file in a sticky folder", true, 0, 01777, 0, 0, 0666, false, false},
        {"the user's own file with attributes", true, nobody, 0755, nobody, nogroup, 0600, false,
         true},
    };
    // The backup of a file whose folder takes none goes to the user's cache
    // folder, here cache/xdg, which the first such save makes.
    ASSERT_TRUE(MakeFolder("cache"));
    ASSERT_EQ(chown(Path("cache").c_str(), nobody, nogroup), 0);
    int number = 0;
    for (const Case& c : cases) {
        if (c.byNobody && !root) {
            std::printf("not the superuser: \"%s\" not tried\n", c.what);
            continue;
        }
        const AnsiString folder = "f" + std::to_string(++number);
        ASSERT_TRUE(MakeFolder(folder));
        const AnsiString file = folder + "/seq.txt", other = folder + "/other.txt";
        Write(file.c_str(), "old text\r\n");
        if (c.secondLink) {
            ASSERT_EQ(link(Path(file.c_str()).c_str(), Path(other.c_str()).c_str()), 0);
        }
        if (c.attributes) {
            const AnsiString tag = "a tag", list = AccessList(nobody);
            ASSERT_EQ(setxattr(Path(file.c_str()).c_str(), "user.tag", tag.data(), tag.size(), 0),
                      0);
            ASSERT_EQ(setxattr(Path(file.c_str()).c_str(), "system.posix_acl_access", list.data(),
                               list.size(), 0),
                      0);
        }
        if (root) {
            ASSERT_EQ(chown(Path(file.c_str()).c_str(), c.owner, c.group), 0) << c.what;
            ASSERT_EQ(chown(Path(folder.c_str()).c_str(), c.folderOwner, 0), 0) << c.what;
        }
        ASSERT_EQ(chmod(Path(file.c_str()).c_str(), c.mode), 0) << c.what;
        ASSERT_EQ(chmod(Path(folder.c_str()).c_str(), c.folderMode), 0) << c.what;
        const Kept before = KeptOf(Path(file.c_str()));

        const AnsiString path = Path(file.c_str()), cache = Path("cache/xdg");
        auto save = [&] { return SaveTopBar(path, cache); };
        EXPECT_EQ(c.byNobody ? AsOrdinaryUser(save) : save(), "saved") << c.what;
        EXPECT_EQ(Read(file.c_str()), kTopBar + "\r\n") << c.what;
        if (c.secondLink) {
            EXPECT_EQ(Read(other.c_str()), kTopBar + "\r\n") << c.what;
        }
        Kept after = KeptOf(path);
        if (!c.secondLink && c.folderMode == 0755)
            after.inode = before.inode; // a new file renamed over it may keep all of it
        EXPECT_EQ(after, before) << c.what;
        chmod(Path(folder.c_str()).c_str(), 0755);
        EXPECT_EQ(Entries(folder.c_str()),
                  c.secondLink ? (Names{"other.txt", "seq.txt"}) : Names{"seq.txt"})
            << c.what;
    }
    EXPECT_TRUE(Entries("cache").empty()) << "a backup, its note or an empty folder was left";
}

// The inode flags a user sets with chattr (no dump, no access times) stay.
TEST_F(FileSaving, ASaveKeepsTheInodeFlags) {
    Write("seq.txt", "old text\r\n");
    const int fd = open(Path("seq.txt").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const int flags = FS_NODUMP_FL | FS_NOATIME_FL;
    const bool set = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    close(fd);
    if (!set)
        GTEST_SKIP() << "this file system takes no inode flags";
    TStringList list;
    list.Add(kTopBar);
    EXPECT_EQ(SaveMessage(list, Path("seq.txt")), "saved");
    EXPECT_EQ(Read("seq.txt"), kTopBar + "\r\n");
    const int again = open(Path("seq.txt").c_str(), O_RDONLY | O_CLOEXEC);
    int now = 0;
    ASSERT_EQ(ioctl(again, FS_IOC_GETFLAGS, &now), 0);
    close(again);
    EXPECT_EQ(now & flags, flags) << "flags now " << std::hex << now;
}

// A new file gets what a new file of any program gets: in a folder with a
// default access list, the list's mask follows the mode asked for (rw-),
// as for a file made by touch.
TEST_F(FileSaving, ANewFileGetsWhatAnyNewFileGets) {
    ASSERT_TRUE(MakeFolder("shared"));
    const AnsiString list = AccessList(65534);
    if (setxattr(Path("shared").c_str(), "system.posix_acl_default", list.data(), list.size(),
                 0) != 0)
        GTEST_SKIP() << "this file system takes no access lists";
    const int touched = open(Path("shared/touched.txt").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    ASSERT_GE(touched, 0);
    close(touched);
    TStringList lines;
    lines.Add(kTopBar);
    for (mode_t mask : {mode_t(022), mode_t(077)}) {
        const mode_t old = umask(mask);
        const AnsiString message = SaveMessage(lines, Path("shared/saved.txt"));
        umask(old);
        EXPECT_EQ(message, "saved");
        Kept saved = KeptOf(Path("shared/saved.txt")), made = KeptOf(Path("shared/touched.txt"));
        saved.inode = made.inode;
        EXPECT_EQ(saved, made) << "umask " << std::oct << mask;
        unlink(Path("shared/saved.txt").c_str());
    }
}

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
