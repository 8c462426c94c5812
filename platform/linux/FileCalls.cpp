// The file calls of a save on Linux. Everything is done relative to the
// target's folder, open, so a path as long as open() takes is saved too.
#include "platform/files/FileCalls.h"
#include "platform/ProgramIdentity.h"
#include "platform/linux/FileHandle.h"
#include "platform/linux/FilePlaces.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <memory>
#include <string>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/xattr.h>

namespace {

int Fd(SysHandle handle) {
    return int(handle);
}

// Opens the file that an open descriptor `pathFd` (O_PATH) stands for anew.
int Reopen(int pathFd, int flags) {
    const AnsiString self = "/proc/self/fd/" + std::to_string(pathFd);
    return ::open(self.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
}

// The names of a file's extended attributes; false when they cannot be read.
bool AttributeNames(int fd, std::vector<AnsiString>& names) {
    names.clear();
    for (;;) {
        const ssize_t size = ::flistxattr(fd, nullptr, 0);
        if (size < 0)
            return errno == ENOTSUP; // a file system without them: there are none
        AnsiString list(size_t(size), '\0');
        const ssize_t got = ::flistxattr(fd, list.data(), list.size());
        if (got < 0 && errno == ERANGE)
            continue; // one was added meanwhile
        if (got < 0)
            return false;
        for (size_t at = 0; at < size_t(got);) {
            const size_t end = list.find('\0', at);
            names.emplace_back(list.substr(at, end - at));
            at = end + 1;
        }
        return true;
    }
}

// Gives the new file the extended attributes of the old one (its ACL among
// them) and no others, such as a folder's default ACL.
bool CopyAttributes(int from, int to) {
    std::vector<AnsiString> names, had;
    if (!AttributeNames(from, names) || !AttributeNames(to, had))
        return false;
    for (const AnsiString& name : had)
        if (std::find(names.begin(), names.end(), name) == names.end() &&
            ::fremovexattr(to, name.c_str()) != 0)
            return false;
    for (const AnsiString& name : names) {
        const ssize_t size = ::fgetxattr(from, name.c_str(), nullptr, 0);
        if (size < 0)
            return false;
        AnsiString value(size_t(size), '\0');
        const ssize_t got = ::fgetxattr(from, name.c_str(), value.data(), value.size());
        if (got < 0 || ::fsetxattr(to, name.c_str(), value.data(), size_t(got), 0) != 0)
            return false;
    }
    return true;
}

// The inode flags a user may set (chattr) that a new file can be given too:
// no dump, no access times, synchronous writes, compression, no copy on
// write. Immutable and append-only files are not written at all.
constexpr int kUserFlags =
    FS_NODUMP_FL | FS_NOATIME_FL | FS_SYNC_FL | FS_COMPR_FL | FS_NOCOMP_FL | FS_NOCOW_FL;

// A file's inode flags; 0 where the file system has none.
bool InodeFlags(int fd, int& flags) {
    flags = 0;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0)
        return true;
    return errno == ENOTTY || errno == EOPNOTSUPP || errno == EINVAL || errno == ENOSYS;
}

// Gives the new file the user's flags of the old one; false when the file
// system does not take them.
bool GiveFlags(int from, int to) {
    int old = 0, now = 0;
    if (!InodeFlags(from, old) || !InodeFlags(to, now))
        return false;
    const int wanted = (now & ~kUserFlags) | (old & kUserFlags);
    if (wanted != now && ::ioctl(to, FS_IOC_SETFLAGS, &wanted) != 0)
        return false;
    return InodeFlags(to, now) && (now & kUserFlags) == (old & kUserFlags);
}

// A write past the file-size limit (RLIMIT_FSIZE) would end the program with
// SIGXFSZ and lose the unsaved sequence. Ignored while a save writes, the
// write fails with EFBIG instead and the save reports it like any failed
// write.
class SizeLimitSignalIgnored {
public:
    SizeLimitSignalIgnored() {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        set_ = ::sigaction(SIGXFSZ, &ignore, &old_) == 0;
    }
    ~SizeLimitSignalIgnored() {
        if (set_)
            ::sigaction(SIGXFSZ, &old_, nullptr);
    }
    SizeLimitSignalIgnored(const SizeLimitSignalIgnored&) = delete;
    SizeLimitSignalIgnored& operator=(const SizeLimitSignalIgnored&) = delete;

private:
    struct sigaction old_ {};
    bool set_ = false;
};

class PosixFileCalls final : public FileCalls {
public:
    // The file is found as open() finds it, by the kernel: every link it
    // follows, and every link it refuses to follow (a link another user
    // planted in a sticky folder), is the save's too.
    int Find(const AnsiString& name, SaveTarget& target) override {
        FileHandle path(::open(name.c_str(), O_PATH | O_CLOEXEC));
        for (int attempt = 0; path.Get() < 0 && errno == ENOENT && attempt < 3; ++attempt) {
            // No file yet (the kernel has already refused a link it would
            // not follow): the text is made where open() would make it, the
            // file a dangling link leads to too, and given the name whole.
            const int code = PlaceOfNew(name, target.place);
            if (code != EEXIST)
                return code;
            path.Reset(::open(name.c_str(), O_PATH | O_CLOEXEC));
        }
        if (path.Get() < 0)
            return errno;
        struct stat old {};
        if (::fstat(path.Get(), &old) != 0)
            return errno;
        if (S_ISDIR(old.st_mode))
            return EISDIR;
        // A pipe, socket or device is no file to keep: writing one could
        // wait on its reader for ever.
        if (!S_ISREG(old.st_mode))
            return ENOTSUP;
        // Replacing a file takes what writing into it would: a file that may
        // not be written (read-only, immutable, on a read-only disk) is refused.
        target.file = ::Reopen(path.Get(), O_WRONLY);
        if (target.file < 0 || !PlaceOf(path.Get(), target.place))
            return errno;
        target.existed = true;
        target.links = unsigned(old.st_nlink);
        target.found = path.Release();
        return 0;
    }
    int Reopen(const SaveTarget& target, bool write, SysHandle& file) override {
        file = ::Reopen(Fd(target.found), write ? O_WRONLY : O_RDONLY);
        return file < 0 ? errno : 0;
    }

    size_t NameMax(const FilePlace& folder) override {
        const long nameMax = ::fpathconf(Fd(folder.folder), _PC_NAME_MAX);
        return nameMax > 0 ? size_t(nameMax) : 255;
    }
    // The text's file is made as any program's new file is (the umask or
    // the folder's default ACL applies). A lock marks it as in use: a save
    // of the same file elsewhere leaves it alone (RemoveIfUnused).
    int MakeNew(const FilePlace& folder, const AnsiString& name, NewFileUse use,
                SysHandle& file) override {
        const int fd = ::openat(Fd(folder.folder), name.c_str(),
                                O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY,
                                use == NewFileUse::Text ? 0666 : 0600);
        if (fd < 0)
            return errno;
        (void)::flock(fd, LOCK_EX | LOCK_NB);
        file = fd;
        return 0;
    }
    int MakeUnnamed(const FilePlace& folder, SysHandle& file) override {
        const int fd = ::openat(Fd(folder.folder), ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (fd >= 0)
            return file = fd, 0;
        return errno == EISDIR || errno == EINVAL ? EOPNOTSUPP : errno;
    }
    int GiveName(SysHandle file, const FilePlace& folder, const AnsiString& from,
                 const AnsiString& to) override {
        const int dir = Fd(folder.folder);
        if (from.empty()) {
            const AnsiString self = "/proc/self/fd/" + std::to_string(file);
            return ::linkat(AT_FDCWD, self.c_str(), dir, to.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0
                                                                                         : errno;
        }
        // Never over an existing `to`: a rename that refuses to replace, or
        // where the file system has none, a second name and the first
        // one removed.
        if (::renameat2(dir, from.c_str(), dir, to.c_str(), RENAME_NOREPLACE) == 0)
            return 0;
        if (errno != EINVAL && errno != ENOSYS)
            return errno;
        if (::linkat(dir, from.c_str(), dir, to.c_str(), 0) != 0)
            return errno;
        ::unlinkat(dir, from.c_str(), 0);
        return 0;
    }
    // Makes the new file what the old one was besides its text: owner,
    // group, attributes, inode flags, mode.
    bool GiveWhatTheFileHad(SysHandle fromHandle, SysHandle toHandle) override {
        const int from = Fd(fromHandle), to = Fd(toHandle);
        struct stat old {}, now {};
        if (::fstat(from, &old) != 0 || ::fstat(to, &now) != 0)
            return false;
        if ((now.st_uid != old.st_uid || now.st_gid != old.st_gid) &&
            ::fchown(to, old.st_uid, old.st_gid) != 0)
            return false;
        if (!CopyAttributes(from, to) || !GiveFlags(from, to) ||
            ::fchmod(to, old.st_mode & 07777) != 0 || ::fstat(to, &now) != 0)
            return false;
        // The system may drop a set-group-ID bit without saying so.
        return now.st_uid == old.st_uid && now.st_gid == old.st_gid &&
               (now.st_mode & 07777) == (old.st_mode & 07777);
    }
    int Replace(SysHandle, const AnsiString& name, const FilePlace& target) override {
        const int dir = Fd(target.folder);
        return ::renameat(dir, name.c_str(), dir, target.base.c_str()) == 0 ? 0 : errno;
    }

    int Write(SysHandle file, std::string_view bytes, uint64_t at) override {
        const SizeLimitSignalIgnored noSignal;
        while (!bytes.empty()) {
            const ssize_t n = ::pwrite(Fd(file), bytes.data(),
                                       std::min(bytes.size(), size_t(1) << 30), off_t(at));
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                return errno;
            }
            bytes.remove_prefix(size_t(n));
            at += uint64_t(n);
        }
        return 0;
    }
    int Read(SysHandle file, char* buffer, size_t size, uint64_t at, size_t& got) override {
        for (;;) {
            const ssize_t n = ::pread(Fd(file), buffer, size, off_t(at));
            if (n >= 0)
                return got = size_t(n), 0;
            if (errno != EINTR)
                return errno;
        }
    }
    int SetSize(SysHandle file, uint64_t size) override {
        return ::ftruncate(Fd(file), off_t(size)) == 0 ? 0 : errno;
    }
    int Flush(SysHandle file) override { return ::fsync(Fd(file)) == 0 ? 0 : errno; }
    void FlushFolder(const FilePlace& folder) override {
        FileHandle handle(::openat(Fd(folder.folder), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (handle.Get() >= 0)
            (void)::fsync(handle.Get());
    }
    void Close(SysHandle handle) override { ::close(Fd(handle)); }

    int Remove(const FilePlace& folder, const AnsiString& name) override {
        return ::unlinkat(Fd(folder.folder), name.c_str(), 0) == 0 ? 0 : errno;
    }
    std::vector<AnsiString> List(const FilePlace& folder) override {
        std::vector<AnsiString> names;
        const int listing = ::openat(Fd(folder.folder), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        DIR* entries = listing >= 0 ? ::fdopendir(listing) : nullptr;
        if (!entries) {
            if (listing >= 0)
                ::close(listing);
            return names;
        }
        while (const dirent* entry = ::readdir(entries))
            names.emplace_back(entry->d_name);
        ::closedir(entries);
        return names;
    }
    // A running save holds a lock on its new file.
    void RemoveIfUnused(const FilePlace& folder, const AnsiString& name) override {
        FileHandle file(::openat(Fd(folder.folder), name.c_str(),
                                 O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
        struct stat info {};
        if (file.Get() >= 0 && ::fstat(file.Get(), &info) == 0 && S_ISREG(info.st_mode) &&
            ::flock(file.Get(), LOCK_EX | LOCK_NB) == 0)
            ::unlinkat(Fd(folder.folder), name.c_str(), 0);
    }

    // The program's folder in the user's cache ($XDG_CACHE_HOME, ~/.cache).
    int SpareFolder(FilePlace& folder, std::vector<AnsiString>& made) override {
        folder = FilePlace();
        const AnsiString& program = ProgramIdentity().Name;
        const char* cache = std::getenv("XDG_CACHE_HOME");
        const char* home = std::getenv("HOME");
        const AnsiString top = cache && *cache == '/' ? AnsiString(cache)
                               : home && *home        ? AnsiString(home) + "/.cache"
                                                      : AnsiString();
        if (program.empty() || top.empty())
            return 0;
        for (const AnsiString& wanted : {top, top + "/" + program}) {
            folder.folderPath = wanted + "/";
            if (::mkdir(wanted.c_str(), 0700) == 0)
                made.push_back(wanted);
            else if (errno != EEXIST)
                return errno;
        }
        folder.folder = ::open(folder.folderPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        return folder.folder < 0 ? errno : 0;
    }
    void RemoveFolder(const AnsiString& path) override { ::rmdir(path.c_str()); }

    bool IsExisting(int code) override { return code == EEXIST; }
    bool IsUnsupported(int code) override { return code == EOPNOTSUPP; }
    bool MayWriteInPlace(int code) override {
        // Busy and cross-device: a file mounted over another.
        return code == EACCES || code == EPERM || code == EBUSY || code == EXDEV;
    }
};

} // namespace

FileCalls& SystemFileCalls() {
    static PosixFileCalls calls;
    return calls;
}

