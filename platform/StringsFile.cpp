// Reading and writing line lists as files.
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <new>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Classes.h"

namespace {

// A descriptor closed on every way out.
class FileHandle {
public:
    explicit FileHandle(int fd = -1) : fd_(fd) {}
    ~FileHandle() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    int Get() const { return fd_; }
    // Closes now and reports whether the system took everything.
    bool Close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

AnsiString CurrentDir() {
    std::unique_ptr<char, decltype(&std::free)> cwd(::getcwd(nullptr, 0), &std::free);
    return cwd ? AnsiString(cwd.get()) : AnsiString();
}

} // namespace

namespace {

AnsiString FullPath(const AnsiString& name) {
    return AbsoluteFilePath(CurrentDir(), name);
}

[[noreturn]] void ThrowOpenError(const AnsiString& name, int code) {
    throw EFOpenError(FormatFileMessage(SFOpenError, FullPath(name), SysErrorMessage(code)));
}

[[noreturn]] void ThrowCreateError(const AnsiString& name, int code) {
    throw EFCreateError(FormatFileMessage(SFCreateError, FullPath(name), SysErrorMessage(code)));
}

// Memory for a whole file. A large block is mapped with its pages made at
// once: reading into pages that appear one fault at a time costs more than
// the reading itself.
class Block {
public:
    explicit Block(size_t size) : size_(size) {
        if (size_ >= kMapFrom) {
            void* p = ::mmap(nullptr, size_, PROT_READ | PROT_WRITE,
                             MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
            if (p == MAP_FAILED)
                throw std::bad_alloc();
            data_ = static_cast<char*>(p);
        } else {
            data_ = static_cast<char*>(std::malloc(size_ ? size_ : 1));
            if (!data_)
                throw std::bad_alloc();
        }
    }
    ~Block() {
        if (size_ >= kMapFrom)
            ::munmap(data_, size_);
        else
            std::free(data_);
    }
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;
    char* Data() const { return data_; }
    size_t Size() const { return size_; }

private:
    static constexpr size_t kMapFrom = size_t(1) << 20;
    char* data_;
    size_t size_;
};

// A whole file, read before any line is touched.
struct FileBytes {
    std::unique_ptr<Block> block;
    size_t size = 0;
    std::string_view View() const { return {block->Data(), size}; }
};

FileBytes ReadWholeFile(const AnsiString& name) {
    FileHandle file(::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    if (file.Get() < 0)
        ThrowOpenError(name, errno);
    struct stat info {};
    if (::fstat(file.Get(), &info) != 0)
        ThrowOpenError(name, errno);
    if (S_ISDIR(info.st_mode))
        ThrowOpenError(name, EISDIR);
    // One byte more than the size, so that the end shows in the same pass;
    // a file that grows meanwhile, or has no size, is read on to its end.
    FileBytes bytes;
    try {
        bytes.block = std::make_unique<Block>(S_ISREG(info.st_mode) ? size_t(info.st_size) + 1
                                                                    : size_t(1) << 16);
        for (;;) {
            if (bytes.size == bytes.block->Size()) {
                auto bigger = std::make_unique<Block>(bytes.size * 2);
                std::copy(bytes.block->Data(), bytes.block->Data() + bytes.size, bigger->Data());
                bytes.block = std::move(bigger);
            }
            const ssize_t n = ::read(file.Get(), bytes.block->Data() + bytes.size,
                                     bytes.block->Size() - bytes.size);
            if (n == 0)
                break;
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                throw EReadError(SReadError);
            }
            bytes.size += size_t(n);
        }
    } catch (const std::bad_alloc&) {
        throw EOutOfResources(SInsertLineError);
    }
    return bytes;
}

bool WriteAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), std::min(text.size(), size_t(1) << 30));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        text.remove_prefix(size_t(n));
    }
    return true;
}

// What new files get: everything the umask allows.
mode_t NewFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Writes the text to a new file next to the target and renames it over the
// target once it is complete and on the disk. Until then the old file stays
// as it was, and on every failure the new file is removed again.
void ReplaceFile(const AnsiString& name, std::string_view text) {
    // A link is followed: the file it points to is the one replaced.
    AnsiString target = name;
    if (std::unique_ptr<char, decltype(&std::free)> real(::realpath(name.c_str(), nullptr),
                                                         &std::free);
        real)
        target = real.get();

    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (!exists && errno != ENOENT)
        ThrowCreateError(name, errno);
    if (exists) {
        if (S_ISDIR(old.st_mode))
            ThrowCreateError(name, EISDIR);
        // Replacing a file takes what writing into it would: a file that may
        // not be written (read-only, immutable, on a read-only disk) is refused.
        FileHandle probe(::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
        if (probe.Get() < 0)
            ThrowCreateError(name, errno);
        if (!S_ISREG(old.st_mode)) {
            // A device or pipe holds no text to lose: it is written directly.
            if (!WriteAll(probe.Get(), text) || !probe.Close())
                throw EWriteError(SWriteError);
            return;
        }
    }

    const size_t slash = target.rfind('/');
    const AnsiString dir =
        slash == AnsiString::npos ? AnsiString("./") : target.substr(0, slash + 1);
    const AnsiString base = slash == AnsiString::npos ? target : target.substr(slash + 1);
    const long nameMax = ::pathconf(dir.c_str(), _PC_NAME_MAX);
    AnsiString temp = dir + SavingFilePattern(base, nameMax > 0 ? size_t(nameMax) : 255);
    FileHandle file(::mkostemp(temp.data(), O_CLOEXEC));
    if (file.Get() < 0)
        ThrowCreateError(name, errno);
    struct Remover {
        const AnsiString* path;
        ~Remover() {
            if (path)
                ::unlink(path->c_str());
        }
    } remover{&temp};

    // The new file takes the place of the old one with its owner and permissions.
    if (exists && (old.st_uid != ::geteuid() || old.st_gid != ::getegid()))
        (void)::fchown(file.Get(), old.st_uid, old.st_gid); // only allowed to the superuser
    (void)::fchmod(file.Get(), exists ? old.st_mode & 07777 : NewFileMode());

    if (!WriteAll(file.Get(), text) || ::fsync(file.Get()) != 0 || !file.Close())
        throw EWriteError(SWriteError);
    if (::rename(temp.c_str(), target.c_str()) != 0)
        ThrowCreateError(name, errno);
    remover.path = nullptr;
    // The rename itself reaches the disk with its folder.
    FileHandle folder(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.Get() >= 0)
        (void)::fsync(folder.Get());
}

} // namespace

void TStrings::LoadFromFile(const AnsiString& fileName) {
    const FileBytes bytes = ReadWholeFile(fileName);
    SetText(bytes.View());
}

void TStrings::SaveToFile(const AnsiString& fileName) const {
    ReplaceFile(fileName, Text());
}
