#include "platform/posix/FileSaving.h"
#include "platform/Forms.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <csignal>
#include <memory>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <vector>

namespace {

AnsiString CurrentDir() {
    std::unique_ptr<char, decltype(&std::free)> cwd(::getcwd(nullptr, 0), &std::free);
    return cwd ? AnsiString(cwd.get()) : AnsiString();
}

AnsiString FolderOf(const AnsiString& path) {
    const size_t slash = path.rfind('/');
    return slash == AnsiString::npos ? AnsiString("./") : path.substr(0, slash + 1);
}

AnsiString BaseOf(const AnsiString& path) {
    const size_t slash = path.rfind('/');
    return slash == AnsiString::npos ? path : path.substr(slash + 1);
}

// A new file next to `target` (or in `folder`), named by `pattern` from the
// target's name; -1 with errno when the folder takes none.
int MakeSibling(const AnsiString& folder, const AnsiString& target,
                AnsiString (*pattern)(const AnsiString&, size_t), AnsiString& made) {
    const long nameMax = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    made = folder + pattern(BaseOf(target), nameMax > 0 ? size_t(nameMax) : 255);
    return ::mkostemp(made.data(), O_CLOEXEC);
}

void SyncFolder(const AnsiString& folder) {
    FileHandle handle(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (handle.Get() >= 0)
        (void)::fsync(handle.Get());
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

// What new files get: everything the umask allows.
mode_t NewFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// The file `name` stands for: links are followed to their end, also to a
// file that is not there yet (which a save then makes). False with errno
// when the way there is broken.
bool FollowLinks(const AnsiString& name, AnsiString& target) {
    AnsiString path = name;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0) {
            if (errno != ENOENT)
                return false;
            target = path;
            return true;
        }
        if (!S_ISLNK(info.st_mode)) {
            target = path;
            return true;
        }
        AnsiString link(4096, '\0');
        const ssize_t n = ::readlink(path.c_str(), link.data(), link.size());
        if (n < 0)
            return false;
        link.resize(size_t(n));
        path = !link.empty() && link[0] == '/' ? link : FolderOf(path) + link;
    }
    errno = ELOOP;
    return false;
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

// Makes the new file what the old one was besides its text: owner, group,
// attributes, mode. False when the system does not let it.
bool GiveWhatTheFileHad(int from, int to, const struct stat& old) {
    struct stat now {};
    if (::fstat(to, &now) != 0)
        return false;
    if ((now.st_uid != old.st_uid || now.st_gid != old.st_gid) &&
        ::fchown(to, old.st_uid, old.st_gid) != 0)
        return false;
    if (!CopyAttributes(from, to) || ::fchmod(to, old.st_mode & 07777) != 0 ||
        ::fstat(to, &now) != 0)
        return false;
    // The system may drop a set-group-ID bit without saying so.
    return now.st_uid == old.st_uid && now.st_gid == old.st_gid &&
           (now.st_mode & 07777) == (old.st_mode & 07777);
}

bool MayWriteInPlace(int code) {
    return code == EACCES || code == EPERM;
}

// The rename way: the text goes to a new file next to the target, flushed to
// the disk and renamed over it; until then the old file stays as it was, and
// on every failure the new file is removed again. False, with nothing done,
// when the new file could not be made what the old one was (`old`, open as
// `oldFd`), or could not take its place: then the file is written in place.
bool SaveByRename(const AnsiString& name, const AnsiString& target, const struct stat* old,
                  int oldFd, std::string_view text) {
    const AnsiString folder = FolderOf(target);
    AnsiString temp;
    FileHandle file(MakeSibling(folder, target, SavingFilePattern, temp));
    if (file.Get() < 0) {
        if (old && MayWriteInPlace(errno))
            return false; // a folder that takes no new file
        ThrowCreateError(name, errno);
    }
    struct Remover {
        const AnsiString* path;
        ~Remover() {
            if (path)
                ::unlink(path->c_str());
        }
    } remover{&temp};
    if (!old)
        (void)::fchmod(file.Get(), NewFileMode());
    else if (!GiveWhatTheFileHad(oldFd, file.Get(), *old))
        return false;
    if (!WriteAll(file.Get(), text, 0) || ::fsync(file.Get()) != 0 || !file.Close())
        throw EWriteError(SWriteError);
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        if (old && MayWriteInPlace(errno))
            return false; // another user's file in a sticky folder, say
        ThrowCreateError(name, errno);
    }
    remover.path = nullptr;
    SyncFolder(folder); // the rename reaches the disk with its folder
    return true;
}

// Where a backup goes when the file's own folder takes no new file: the
// program's folder in the user's cache; none before the program is named.
AnsiString SpareFolder() {
    const AnsiString& program = ProgramIdentity().Name;
    if (program.empty())
        return AnsiString();
    const char* cache = std::getenv("XDG_CACHE_HOME");
    const char* home = std::getenv("HOME");
    AnsiString folder = cache && *cache == '/' ? AnsiString(cache)
                        : home && *home        ? AnsiString(home) + "/.cache"
                                               : AnsiString();
    if (folder.empty())
        return folder;
    (void)::mkdir(folder.c_str(), 0700);
    folder += "/" + program;
    (void)::mkdir(folder.c_str(), 0700);
    return folder + "/";
}

// The old bytes of a file written in place, kept in a file of their own
// until the new text is on the disk.
class Backup {
public:
    // Copies what `source` holds into a new file beside `target`, or in the
    // spare folder; fails with EFCreateError, the target untouched.
    Backup(const AnsiString& name, const AnsiString& target, int source) {
        AnsiString folder = FolderOf(target);
        int fd = MakeSibling(folder, target, BackupFilePattern, path_);
        if (fd < 0 && MayWriteInPlace(errno)) {
            const int code = errno;
            folder = SpareFolder();
            fd = folder.empty() ? (errno = code, -1)
                                : MakeSibling(folder, target, BackupFilePattern, path_);
            if (fd < 0)
                errno = code;
        }
        if (fd < 0)
            ThrowCreateError(name, errno);
        file_.Reset(fd);
        folder_ = folder;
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
        if (::fsync(fd) != 0)
            Fail(name);
        SyncFolder(folder_); // the backup is there after a crash too
    }
    ~Backup() {
        if (!kept_)
            ::unlink(path_.c_str());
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
    [[noreturn]] void Fail(const AnsiString& name) {
        const int code = errno;
        ::unlink(path_.c_str()); // the destructor does not run
        ThrowCreateError(name, code);
    }
    FileHandle file_;
    AnsiString path_, folder_;
    off_t size_ = 0;
    bool kept_ = false;
};

// The in-place way: the old bytes are kept in a backup first, then the text
// is written over them. A failure puts the old bytes back; the backup is
// removed once the file holds either text whole on the disk.
void SaveInPlace(const AnsiString& name, const AnsiString& target, int fd, std::string_view text) {
    FileHandle source(::open(target.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (source.Get() < 0)
        ThrowCreateError(name, errno);
    Backup backup(name, target, source.Get());
    if (WriteAll(fd, text, 0) && ::ftruncate(fd, off_t(text.size())) == 0 && ::fsync(fd) == 0)
        return;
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

void ReplaceFileText(const AnsiString& name, std::string_view text) {
    const SizeLimitSignalIgnored noSignal;
    AnsiString target;
    if (!FollowLinks(name, target))
        ThrowCreateError(name, errno);
    struct stat old {};
    if (::stat(target.c_str(), &old) != 0) {
        if (errno != ENOENT)
            ThrowCreateError(name, errno);
        SaveByRename(name, target, nullptr, -1, text);
        return;
    }
    if (S_ISDIR(old.st_mode))
        ThrowCreateError(name, EISDIR);
    // A pipe, socket or device is no file to keep: writing one could wait
    // on its reader for ever.
    if (!S_ISREG(old.st_mode))
        ThrowCreateError(name, ENOTSUP);
    // Replacing a file takes what writing into it would: a file that may not
    // be written (read-only, immutable, on a read-only disk) is refused.
    FileHandle file(::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (file.Get() < 0)
        ThrowCreateError(name, errno);
    // A second name for the file would keep the old text after a rename.
    if (old.st_nlink == 1 && SaveByRename(name, target, &old, file.Get(), text))
        return;
    SaveInPlace(name, target, file.Get(), text);
}
