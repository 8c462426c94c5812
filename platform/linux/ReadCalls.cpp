// The read calls of a reading on Linux (the reading: platform/files/FileReading.cpp).
// A file is opened without blocking, so no read of a pipe or device waits:
// one that would is refused with EAGAIN.
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <new>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files/FileReading.h"
#include "platform/linux/FileHandle.h"

namespace {

// Memory for a whole file. A large block is mapped with its pages made at
// once: reading into pages that appear one fault at a time costs more than
// the reading itself. A mapped block grows in place of itself, without a copy.
class Block final : public ReadBlock {
public:
    explicit Block(size_t size) {
        size_ = size;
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
    ~Block() override {
        if (Mapped())
            ::munmap(data_, size_);
        else
            std::free(data_);
    }
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;

    void Resize(size_t size, size_t used) override {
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
};

int Fd(SysHandle handle) {
    return int(handle);
}

class PosixReadCalls final : public ReadCalls {
public:
    int OpenToRead(const AnsiString& name, SysHandle& file) override {
        const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (fd < 0)
            return errno;
        file = fd;
        return 0;
    }
    // Devices are read as pipes are: a read that would wait says so.
    int Describe(SysHandle file, ReadKind& kind, uint64_t& size) override {
        struct stat info {};
        if (::fstat(Fd(file), &info) != 0)
            return errno;
        kind = S_ISDIR(info.st_mode)   ? ReadKind::Directory
               : S_ISREG(info.st_mode) ? ReadKind::Regular
                                       : ReadKind::Stream;
        size = uint64_t(info.st_size);
        return 0;
    }
    int Ready(SysHandle, size_t& ready, bool& ended) override {
        ready = SIZE_MAX;
        ended = false;
        return 0;
    }
    int ReadSome(SysHandle file, char* buffer, size_t size, size_t& got) override {
        for (;;) {
            const ssize_t n = ::read(Fd(file), buffer, size);
            if (n >= 0)
                return got = size_t(n), 0;
            if (errno != EINTR)
                return errno;
        }
    }
    void Close(SysHandle file) override { ::close(Fd(file)); }
    std::unique_ptr<ReadBlock> NewBlock(size_t size) override {
        return std::make_unique<Block>(size);
    }

    bool WouldWait(int code) override { return code == EAGAIN || code == EWOULDBLOCK; }
    int RefusalCode(ReadRefusal why) override {
        // Directory, NotReady, TooLarge, Unsupported.
        static constexpr int kCodes[] = {EISDIR, EAGAIN, EFBIG, ENOTSUP};
        return kCodes[int(why)];
    }
};

} // namespace

ReadCalls& SystemReadCalls() {
    static PosixReadCalls calls;
    return calls;
}
