// The read calls of a reading on Linux (the reading: platform/files/FileReading.cpp).
// A file is opened without blocking, so no read of a pipe or device waits:
// one that would is refused with EAGAIN.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <new>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files/FileReading.h"
#include "platform/linux/FileHandle.h"

namespace {

// Memory for a whole file. A large block is mapped on a huge page's
// boundary and asks for huge pages: the first touch of each 4 KiB page costs
// more than reading its bytes (far more where a virtual machine shadows the
// page tables), and a 40 MB file in 2 MiB pages takes 20 such touches instead
// of 10,000. The pages are made as the reading touches them; asking for them
// all at once (MADV_POPULATE_WRITE) was no quicker, and is a path of the
// kernel the reading need not depend on. A mapped block grows in place of
// itself, without a copy.
class Block final : public ReadBlock {
public:
    explicit Block(size_t size) {
        size_ = size;
        if (Mapped()) {
            data_ = Map(size_);
        } else {
            data_ = static_cast<char*>(std::malloc(size_ ? size_ : 1));
            if (!data_)
                throw std::bad_alloc();
        }
    }
    ~Block() override {
        if (Mapped())
            ::munmap(data_, Span(size_));
        else
            std::free(data_);
    }
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;

    void Resize(size_t size, size_t used) override {
        if (Mapped() && size >= kMapFrom) {
            void* p = ::mremap(data_, Span(size_), Span(size), MREMAP_MAYMOVE);
            if (p == MAP_FAILED)
                throw std::bad_alloc();
            data_ = static_cast<char*>(p);
            size_ = size;
            return;
        }
        Block more(size);
        std::copy(data_, data_ + used, more.data_);
        std::swap(data_, more.data_);
        std::swap(size_, more.size_);
    }

private:
    static constexpr size_t kHugePage = size_t(2) << 20;
    // What a mapping of `size` bytes spans: whole huge pages.
    static size_t Span(size_t size) { return (size + kHugePage - 1) / kHugePage * kHugePage; }

    // A huge page more is mapped than the span, and what lies before the
    // first boundary and after the span is given back.
    static char* Map(size_t size) {
        const size_t span = Span(size), mapped = span + kHugePage;
        void* p = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            throw std::bad_alloc();
        char* const start = static_cast<char*>(p);
        const uintptr_t at = reinterpret_cast<uintptr_t>(start);
        char* const aligned = start + ((kHugePage - at % kHugePage) % kHugePage);
        if (aligned != start)
            ::munmap(start, size_t(aligned - start));
        if (char* const end = aligned + span; end != start + mapped)
            ::munmap(end, size_t(start + mapped - end));
        (void)::madvise(aligned, span, MADV_HUGEPAGE);
        return aligned;
    }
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
    // A mapped block grows in place of itself or moves without a copy: it
    // need not take the address space of a file that may end early.
    std::unique_ptr<ReadBlock> NewBlock(size_t size, size_t) override {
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
