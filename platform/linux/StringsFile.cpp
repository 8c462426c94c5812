// Reading and writing line lists as files (the writing: platform/FileSaving.cpp).
#include <cerrno>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <new>
#include <optional>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Classes.h"
#include "platform/FileCalls.h"
#include "platform/ReadBlocks.h"
#include "platform/linux/FileHandle.h"

namespace {

[[noreturn]] void ThrowOpenError(const AnsiString& name, int code) {
    throw EFOpenError(FormatFileMessage(SFOpenError, FullFilePath(name), SysErrorMessage(code)));
}

// Memory for a whole file. A large block is mapped with its pages made at
// once: reading into pages that appear one fault at a time costs more than
// the reading itself. A mapped block grows in place of itself, without a copy.
class Block {
public:
    explicit Block(size_t size) : size_(size) {
        if (Mapped()) {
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
        if (Mapped())
            ::munmap(data_, size_);
        else
            std::free(data_);
    }
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;
    char* Data() const { return data_; }
    size_t Size() const { return size_; }

    // Makes the block `size` bytes, keeping its first `used` bytes.
    void Grow(size_t size, size_t used) {
        if (Mapped() && size >= kMapFrom) {
            void* p = ::mremap(data_, size_, size, MREMAP_MAYMOVE);
            if (p == MAP_FAILED)
                throw std::bad_alloc();
            data_ = static_cast<char*>(p);
#ifdef MADV_POPULATE_WRITE
            const size_t page = size_t(::sysconf(_SC_PAGESIZE));
            const size_t from = (size_ + page - 1) / page * page;
            if (from < size)
                (void)::madvise(data_ + from, size - from, MADV_POPULATE_WRITE);
#endif
            size_ = size;
            return;
        }
        Block more(size);
        std::copy(data_, data_ + used, more.data_);
        std::swap(data_, more.data_);
        std::swap(size_, more.size_);
    }

private:
    bool Mapped() const { return size_ >= kMapFrom; }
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

// A whole file, read before any line is touched, up to its end or its first
// zero byte. It is opened without waiting: a pipe with no writer or a device
// is never waited on, and one that has no bytes ready is refused.
FileBytes ReadWholeFile(const AnsiString& name) {
    FileHandle file(::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (file.Get() < 0)
        ThrowOpenError(name, errno);
    struct stat info {};
    if (::fstat(file.Get(), &info) != 0)
        ThrowOpenError(name, errno);
    if (S_ISDIR(info.st_mode))
        ThrowOpenError(name, EISDIR);
    // The block grows with the bytes read (ReadBlocks), so a huge file whose
    // text ends early at a zero byte costs only the bytes before it.
    const ReadBlocks blocks(S_ISREG(info.st_mode) ? std::optional<uint64_t>(uint64_t(info.st_size))
                                                  : std::nullopt);
    FileBytes bytes;
    try {
        bytes.block = std::make_unique<Block>(blocks.First());
        for (;;) {
            if (bytes.size == bytes.block->Size()) {
                const size_t bigger = blocks.Next(bytes.size);
                if (bigger == 0)
                    ThrowOpenError(name, EFBIG);
                bytes.block->Grow(bigger, bytes.size);
            }
            char* const at = bytes.block->Data() + bytes.size;
            const ssize_t n =
                ::read(file.Get(), at, ReadBlocks::Ask(bytes.block->Size() - bytes.size));
            if (n == 0)
                break;
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                if (errno == EAGAIN)
                    ThrowOpenError(name, EAGAIN);
                throw EReadError(SReadError);
            }
            bytes.size += size_t(n);
            if (std::memchr(at, '\0', size_t(n)))
                break;
        }
    } catch (const std::bad_alloc&) {
        throw EOutOfResources(SInsertLineError);
    }
    if (blocks.TooLarge(bytes.View()))
        ThrowOpenError(name, EFBIG);
    return bytes;
}

} // namespace

void TStrings::LoadFromFile(const AnsiString& fileName) {
    const FileBytes bytes = ReadWholeFile(fileName);
    SetText(bytes.View());
}

void TStrings::SaveToFile(const AnsiString& fileName) const {
    ReplaceFileText(fileName, Text());
}
