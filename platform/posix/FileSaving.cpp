#include "platform/posix/FileSaving.h"
#include "platform/Forms.h"

#include <algorithm>
#include <cerrno>
#include <cctype>
#include <csignal>
#include <dirent.h>
#include <cstdlib>
#include <fcntl.h>
#include <linux/fs.h>
#include <memory>
#include <string>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <vector>

namespace {

AnsiString CurrentDir() {
    std::unique_ptr<char, decltype(&std::free)> cwd(::getcwd(nullptr, 0), &std::free);
    return cwd ? AnsiString(cwd.get()) : AnsiString();
}

// A new file in the folder `dir`, named by `pattern` from the target's name
// `base` with its Xs made random, opened for reading and writing with `mode`
// as any program's new file is (the umask or the folder's default ACL
// applies); -1 with errno when the folder takes none.
AnsiString RandomName(int dir, const AnsiString& base,
                      AnsiString (*pattern)(const AnsiString&, size_t)) {
    const long nameMax = ::fpathconf(dir, _PC_NAME_MAX);
    static constexpr char kChars[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    AnsiString made = pattern(base, nameMax > 0 ? size_t(nameMax) : 255);
    unsigned char random[6];
    if (::getrandom(random, sizeof random, 0) != ssize_t(sizeof random))
        return AnsiString();
    for (size_t i = 0; i < 6; ++i)
        made[made.size() - 6 + i] = kChars[random[i] % (sizeof kChars - 1)];
    return made;
}

int MakeSibling(int dir, const AnsiString& base, AnsiString (*pattern)(const AnsiString&, size_t),
                mode_t mode, AnsiString& made) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        made = RandomName(dir, base, pattern);
        if (made.empty())
            return -1;
        const int fd = ::openat(dir, made.c_str(),
                                O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

// Removes the new files that killed saves of the file `base` left in `dir`:
// they hold part of a text that was never saved. A save still writing its
// new file holds a lock on it, and that file stays.
void RemoveLeftovers(int dir, const AnsiString& base) {
    const long nameMax = ::fpathconf(dir, _PC_NAME_MAX);
    const AnsiString pattern = SavingFilePattern(base, nameMax > 0 ? size_t(nameMax) : 255);
    const AnsiString prefix = pattern.substr(0, pattern.size() - 6);
    const int listing = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* entries = listing >= 0 ? ::fdopendir(listing) : nullptr;
    if (!entries) {
        if (listing >= 0)
            ::close(listing);
        return;
    }
    std::vector<AnsiString> left;
    while (const dirent* entry = ::readdir(entries)) {
        const std::string_view name(entry->d_name);
        if (name.size() == pattern.size() && name.substr(0, prefix.size()) == prefix &&
            std::all_of(name.end() - 6, name.end(), [](char c) { return std::isalnum(uint8_t(c)); }))
            left.emplace_back(name);
    }
    ::closedir(entries);
    for (const AnsiString& name : left) {
        FileHandle file(::openat(dir, name.c_str(),
                                 O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
        struct stat info {};
        if (file.Get() >= 0 && ::fstat(file.Get(), &info) == 0 && S_ISREG(info.st_mode) &&
            ::flock(file.Get(), LOCK_EX | LOCK_NB) == 0)
            ::unlinkat(dir, name.c_str(), 0);
    }
}

void SyncFolder(int dir) {
    FileHandle handle(::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (handle.Get() >= 0)
        (void)::fsync(handle.Get());
}

// The path the kernel gives for an open file: where open() of the name went.
bool PathOf(int fd, AnsiString& path) {
    const AnsiString link = "/proc/self/fd/" + std::to_string(fd);
    path.assign(8192, '\0');
    const ssize_t n = ::readlink(link.c_str(), path.data(), path.size());
    if (n <= 0 || size_t(n) == path.size() || path[0] != '/')
        return errno = n < 0 ? errno : ENOENT, false;
    path.resize(size_t(n));
    return true;
}

// The folder of an absolute path without links, opened one part at a time:
// a path longer than the system takes in one call still opens.
int OpenFolder(const AnsiString& path) {
    FileHandle dir(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    size_t at = 1;
    const size_t end = path.rfind('/');
    while (dir.Get() >= 0 && at < end) {
        const size_t slash = path.find('/', at);
        const AnsiString part = path.substr(at, slash - at);
        at = slash + 1;
        if (part.empty())
            continue;
        dir.Reset(::openat(dir.Get(), part.c_str(),
                           O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    }
    const int fd = dir.Get();
    if (fd >= 0)
        (void)dir.Release();
    return fd;
}

// Opens the file that an open descriptor `pathFd` (O_PATH) stands for anew.
int Reopen(int pathFd, int flags) {
    const AnsiString self = "/proc/self/fd/" + std::to_string(pathFd);
    return ::open(self.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
}

bool WriteAll(int fd, std::string_view text, off_t at) {
    while (!text.empty()) {
        const ssize_t n = ::pwrite(fd, text.data(), std::min(text.size(), size_t(1) << 30), at);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        text.remove_prefix(size_t(n));
        at += n;
    }
    return true;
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

// Makes the new file what the old one was besides its text: owner, group,
// attributes, inode flags, mode. False when the system does not let it.
bool GiveWhatTheFileHad(int from, int to, const struct stat& old) {
    struct stat now {};
    if (::fstat(to, &now) != 0)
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

bool MayWriteInPlace(int code) {
    return code == EACCES || code == EPERM;
}

// Where a file is: its folder, open, and its name there. Everything is done
// relative to the folder, so a path as long as open() takes is saved too.
struct Place {
    FileHandle dir;
    AnsiString base;
    AnsiString path; // the whole path, as the kernel gives it
};

// The place of the open file `fd`, as the kernel reached it; false with
// errno when its name is gone.
bool PlaceOf(int fd, Place& place) {
    AnsiString path;
    if (!PathOf(fd, path))
        return false;
    place.dir.Reset(OpenFolder(path));
    place.base = path.substr(path.rfind('/') + 1);
    place.path = path;
    struct stat file {}, named {};
    if (place.dir.Get() < 0 || ::fstat(fd, &file) != 0 ||
        ::fstatat(place.dir.Get(), place.base.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    if (file.st_dev != named.st_dev || file.st_ino != named.st_ino)
        return errno = ENOENT, false;
    return true;
}

// The rename way: the text goes to a new file next to the target, flushed to
// the disk and renamed over it; until then the old file stays as it was, and
// on every failure the new file is removed again. False, with nothing done,
// when the new file could not be made what the old one was (`old`, open as
// `oldFd`), or could not take its place: then the file is written in place.
// A file the save made itself (`old` null) gets what any new file gets.
bool SaveByRename(const AnsiString& name, const Place& place, const struct stat* old, int oldFd,
                  std::string_view text) {
    AnsiString temp;
    FileHandle file(MakeSibling(place.dir.Get(), place.base, SavingFilePattern, 0666, temp));
    if (file.Get() < 0) {
        if (old && MayWriteInPlace(errno))
            return false; // a folder that takes no new file
        ThrowCreateError(name, errno);
    }
    struct Remover {
        int dir;
        const AnsiString* name;
        ~Remover() {
            if (name)
                ::unlinkat(dir, name->c_str(), 0);
        }
    } remover{place.dir.Get(), &temp};
    // Marks the new file as in use: a save of the same file elsewhere leaves
    // it alone (RemoveLeftovers).
    (void)::flock(file.Get(), LOCK_EX | LOCK_NB);
    if (old && !GiveWhatTheFileHad(oldFd, file.Get(), *old))
        return false;
    if (!WriteAll(file.Get(), text, 0) || ::fsync(file.Get()) != 0 || !file.Close())
        throw EWriteError(SWriteError);
    if (::renameat(place.dir.Get(), temp.c_str(), place.dir.Get(), place.base.c_str()) != 0) {
        // Another user's file in a sticky folder, say, or a file mounted
        // over another (busy, or on another file system).
        if (old && (MayWriteInPlace(errno) || errno == EBUSY || errno == EXDEV))
            return false;
        ThrowCreateError(name, errno);
    }
    remover.name = nullptr;
    SyncFolder(place.dir.Get()); // the rename reaches the disk with its folder
    RemoveLeftovers(place.dir.Get(), place.base);
    return true;
}

// Where a backup goes when the file's own folder takes no new file: the
// program's folder in the user's cache. Opened, with its path in `path` and
// the folders made for it in `made`; -1 when there is none before the
// program is named (errno untouched), or, with `path` naming what failed and
// errno, when it cannot be made.
int SpareFolder(AnsiString& path, std::vector<AnsiString>& made) {
    path.clear();
    const AnsiString& program = ProgramIdentity().Name;
    const char* cache = std::getenv("XDG_CACHE_HOME");
    const char* home = std::getenv("HOME");
    AnsiString folder = cache && *cache == '/' ? AnsiString(cache)
                        : home && *home        ? AnsiString(home) + "/.cache"
                                               : AnsiString();
    if (program.empty() || folder.empty())
        return -1;
    for (const AnsiString& wanted : {folder, folder + "/" + program}) {
        path = wanted;
        if (::mkdir(wanted.c_str(), 0700) == 0)
            made.push_back(wanted);
        else if (errno != EEXIST)
            return -1;
    }
    return ::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

// The old bytes of a file written in place, kept in a file of their own
// until the new text is on the disk. The backup is made without a name and
// named only once it holds every old byte on the disk, so a kill leaves a
// whole backup or none. In the cache folder a note beside it, its name and
// ".file", gives the path of the file it belongs to.
class Backup {
public:
    // Copies what `source` holds into a new file beside the file, or in the
    // spare folder; fails with EFCreateError, the file untouched.
    Backup(const AnsiString& name, const Place& place, int source) : base_(place.base) {
        int fd = Unnamed(place.dir.Get());
        if (fd >= 0) {
            dir_.Reset(::dup(place.dir.Get()));
        } else if (MayWriteInPlace(errno)) {
            const int code = errno;
            AnsiString spare;
            dir_.Reset(SpareFolder(spare, spareMade_));
            spare_ = spare;
            if (dir_.Get() < 0) {
                RemoveSpareFolders();
                ThrowCreateError(spare.empty() ? name : spare, spare.empty() ? code : errno);
            }
            fd = Unnamed(dir_.Get());
            if (fd < 0) {
                RemoveSpareFolders();
                ThrowCreateError(spare, errno);
            }
            note_ = true;
        }
        if (fd < 0)
            ThrowCreateError(name, errno);
        file_.Reset(fd);
        char buffer[1 << 16];
        for (;;) {
            const ssize_t n = ::read(source, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 || (n > 0 && !WriteAll(fd, std::string_view(buffer, size_t(n)), size_)))
                Fail(name);
            if (n == 0)
                break;
            size_ += n;
        }
        if (::fsync(fd) != 0 || (!named_ && !GiveName(place.path)))
            Fail(name);
        SyncFolder(dir_.Get()); // the backup is there after a crash too
    }
    ~Backup() {
        if (!kept_)
            Remove();
    }
    Backup(const Backup&) = delete;
    Backup& operator=(const Backup&) = delete;

    // Writes the old bytes back into `fd`; true when they are on the disk.
    bool PutBack(int fd) {
        char buffer[1 << 16];
        for (off_t at = 0; at < size_;) {
            const ssize_t n = ::pread(file_.Get(), buffer, sizeof buffer, at);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0 || !WriteAll(fd, std::string_view(buffer, size_t(n)), at))
                return false;
            at += n;
        }
        return ::ftruncate(fd, size_) == 0 && ::fsync(fd) == 0;
    }
    // The backup stays: the file does not hold its old bytes.
    void Keep() { kept_ = true; }

private:
    // A file in `dir` with no name yet; where the file system makes none, a
    // named one (which a kill may leave part written).
    int Unnamed(int dir) {
        const int fd = ::openat(dir, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL))
            return fd;
        named_ = true;
        return MakeSibling(dir, base_, BackupFilePattern, 0600, name_);
    }
    bool GiveName(const AnsiString& path) {
        const AnsiString self = "/proc/self/fd/" + std::to_string(file_.Get());
        for (int attempt = 0; attempt < 100; ++attempt) {
            name_ = RandomName(dir_.Get(), base_, BackupFilePattern);
            if (name_.empty())
                return false;
            if (note_ && !WriteNote(path))
                continue;
            if (::linkat(AT_FDCWD, self.c_str(), dir_.Get(), name_.c_str(), AT_SYMLINK_FOLLOW) ==
                0)
                return named_ = true;
            const int code = errno;
            if (note_)
                ::unlinkat(dir_.Get(), (name_ + ".file").c_str(), 0);
            name_.clear();
            if (code != EEXIST)
                return errno = code, false;
        }
        return errno = EEXIST, false;
    }
    bool WriteNote(const AnsiString& path) {
        FileHandle note(::openat(dir_.Get(), (name_ + ".file").c_str(),
                                 O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0600));
        if (note.Get() < 0)
            return false;
        if (!WriteAll(note.Get(), path + "\n", 0) || ::fsync(note.Get()) != 0 || !note.Close()) {
            ::unlinkat(dir_.Get(), (name_ + ".file").c_str(), 0);
            return false;
        }
        return true;
    }
    void Remove() {
        if (named_ && !name_.empty())
            ::unlinkat(dir_.Get(), name_.c_str(), 0);
        if (note_ && !name_.empty())
            ::unlinkat(dir_.Get(), (name_ + ".file").c_str(), 0);
        if (note_)
            RemoveSpareFolders();
    }
    // A backup gone from the cache leaves no empty folder of the program's
    // there (another save's backup keeps it), nor the cache folder itself
    // where this save made it.
    void RemoveSpareFolders() {
        const int code = errno;
        ::rmdir(spare_.c_str());
        for (auto made = spareMade_.rbegin(); made != spareMade_.rend(); ++made)
            if (*made != spare_)
                ::rmdir(made->c_str());
        errno = code;
    }
    [[noreturn]] void Fail(const AnsiString& name) {
        const int code = errno;
        Remove(); // the destructor does not run
        ThrowCreateError(name, code);
    }
    FileHandle file_, dir_;
    AnsiString base_, name_, spare_;
    std::vector<AnsiString> spareMade_;
    off_t size_ = 0;
    bool named_ = false, note_ = false, kept_ = false;
};

// The in-place way: the old bytes are kept in a backup first, then the text
// is written over them. A failure puts the old bytes back; the backup is
// removed once the file holds either text whole on the disk.
void SaveInPlace(const AnsiString& name, const Place& place, int pathFd, int fd,
                 std::string_view text) {
    FileHandle source(Reopen(pathFd, O_RDONLY));
    if (source.Get() < 0)
        ThrowCreateError(name, errno);
    Backup backup(name, place, source.Get());
    if (WriteAll(fd, text, 0) && ::ftruncate(fd, off_t(text.size())) == 0 && ::fsync(fd) == 0) {
        RemoveLeftovers(place.dir.Get(), place.base);
        return;
    }
    if (!backup.PutBack(fd))
        backup.Keep();
    throw EWriteError(SWriteError);
}

} // namespace

AnsiString FullFilePath(const AnsiString& name) {
    return AbsoluteFilePath(CurrentDir(), name);
}

void ThrowCreateError(const AnsiString& name, int code) {
    throw EFCreateError(
        FormatFileMessage(SFCreateError, FullFilePath(name), SysErrorMessage(code)));
}

namespace {

// A write past the file-size limit (RLIMIT_FSIZE) would end the program with
// SIGXFSZ and lose the unsaved sequence. Ignored while a save runs, the write
// fails with EFBIG instead and the save reports it like any failed write.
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

} // namespace

// The file is found as open() finds it, by the kernel: every link it follows,
// and every link it refuses to follow (a link another user planted in a
// sticky folder), is the save's too.
void ReplaceFileText(const AnsiString& name, std::string_view text) {
    const SizeLimitSignalIgnored noSignal;
    FileHandle path(::open(name.c_str(), O_PATH | O_CLOEXEC));
    if (path.Get() < 0) {
        if (errno != ENOENT)
            ThrowCreateError(name, errno);
        // No file yet: the kernel makes it where open() makes one (the
        // target of a dangling link too), and the text takes its place.
        FileHandle made(::open(name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK,
                               0666));
        Place place;
        if (made.Get() < 0 || !PlaceOf(made.Get(), place))
            ThrowCreateError(name, errno);
        try {
            SaveByRename(name, place, nullptr, -1, text);
        } catch (...) {
            ::unlinkat(place.dir.Get(), place.base.c_str(), 0);
            throw;
        }
        return;
    }
    struct stat old {};
    if (::fstat(path.Get(), &old) != 0)
        ThrowCreateError(name, errno);
    if (S_ISDIR(old.st_mode))
        ThrowCreateError(name, EISDIR);
    // A pipe, socket or device is no file to keep: writing one could wait
    // on its reader for ever.
    if (!S_ISREG(old.st_mode))
        ThrowCreateError(name, ENOTSUP);
    // Replacing a file takes what writing into it would: a file that may not
    // be written (read-only, immutable, on a read-only disk) is refused.
    FileHandle file(Reopen(path.Get(), O_WRONLY));
    Place place;
    if (file.Get() < 0 || !PlaceOf(path.Get(), place))
        ThrowCreateError(name, errno);
    // A second name for the file would keep the old text after a rename.
    if (old.st_nlink == 1 && SaveByRename(name, place, &old, file.Get(), text))
        return;
    SaveInPlace(name, place, path.Get(), file.Get(), text);
}
