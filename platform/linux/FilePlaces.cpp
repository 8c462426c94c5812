// Where the files of a save are: the place of an open file as the kernel
// reached it, and the place a name with no file would be made in.
#include "platform/linux/FilePlaces.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>

#include "platform/linux/FileHandle.h"

namespace {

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
        dir.Reset(::openat(dir.Get(), part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    }
    return dir.Release();
}

} // namespace

// The place of the open file `fd`, as the kernel reached it, its folder
// open; false with errno when its name is gone.
bool PlaceOf(int fd, FilePlace& place) {
    AnsiString path;
    if (!PathOf(fd, path))
        return false;
    place.folder = OpenFolder(path);
    place.folderPath = path.substr(0, path.rfind('/') + 1);
    place.base = path.substr(path.rfind('/') + 1);
    struct stat file {}, named {};
    if (place.folder < 0 || ::fstat(fd, &file) != 0 ||
        ::fstatat(int(place.folder), place.base.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    if (file.st_dev != named.st_dev || file.st_ino != named.st_ino)
        return errno = ENOENT, false;
    return true;
}

// Where the file of a name with no file would be made: the name's folder, or,
// when the name is a link to a file not there yet, the place that link leads
// to, through as many links as open() follows. EEXIST when a file of the
// name is there after all (it appeared meanwhile).
int PlaceOfNew(AnsiString path, FilePlace& place) {
    for (int links = 0; links <= 40; ++links) {
        const size_t slash = path.rfind('/');
        const AnsiString folder = slash == AnsiString::npos ? AnsiString(".")
                                  : slash == 0              ? AnsiString("/")
                                                            : path.substr(0, slash);
        const AnsiString base = slash == AnsiString::npos ? path : path.substr(slash + 1);
        if (base.empty())
            return EISDIR;
        FileHandle dir(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        AnsiString dirPath;
        if (dir.Get() < 0 || !PathOf(dir.Get(), dirPath))
            return errno;
        if (dirPath.back() != '/')
            dirPath += '/';
        struct stat info {};
        if (::fstatat(dir.Get(), base.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT)
                return errno;
            place.folderPath = dirPath;
            place.base = base;
            place.folder = dir.Release();
            return 0;
        }
        if (!S_ISLNK(info.st_mode))
            return EEXIST;
        AnsiString to(size_t(info.st_size > 0 ? info.st_size : 4096) + 1, '\0');
        const ssize_t n = ::readlinkat(dir.Get(), base.c_str(), to.data(), to.size());
        if (n <= 0 || size_t(n) == to.size())
            return n < 0 ? errno : ENOENT;
        to.resize(size_t(n));
        path = to[0] == '/' ? to : dirPath + to;
    }
    return ELOOP;
}

AnsiString CurrentFolder() {
    std::string buffer(4096, '\0');
    while (!::getcwd(buffer.data(), buffer.size())) {
        if (errno != ERANGE)
            return ".";
        buffer.resize(buffer.size() * 2);
    }
    return buffer.c_str();
}

AnsiString FullFilePath(const AnsiString& name) {
    return AbsoluteFilePath(CurrentFolder(), name);
}
