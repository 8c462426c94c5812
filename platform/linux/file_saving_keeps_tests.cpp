// What a save keeps of a file besides its text (links, owner, group, mode,
// attributes, access list, inode flags), whoever saves it and wherever it
// is, and what a new file gets.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "platform/Classes.h"
#include "platform/linux/file_saving_testing.h"
#include "tests/TempFolder.h"

namespace {

using namespace file_saving_testing;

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

} // namespace
