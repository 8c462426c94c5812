// The read calls of a reading on Windows (the reading: platform/files/FileReading.cpp).
// Windows has no read that refuses to wait: a pipe is asked how much it
// holds first, and a device other than NUL is not read at all.
#include <algorithm>
#include <cstdlib>
#include <new>

#include "platform/files/FileReading.h"
#include "platform/win32/FilePaths.h"

using namespace win32files;

namespace {

// Memory for a whole file. A large block reserves the address space it may
// grow to and commits it as the reading goes: growing it then copies
// nothing, and touches no page twice (each first touch of a page is costly,
// far more so under a virtual machine's shadowed page tables). A file that
// may end early at a zero byte (a huge sparse one) reserves no more than
// kFirstReserve until its text has gone past that. A small block, or one
// whose room cannot be reserved, grows by copying.
class Block final : public ReadBlock {
public:
    Block(size_t size, size_t most) : most_(most) {
        if (most >= kReserveFrom) {
            reserved_ = Round(size <= kFirstReserve ? std::min(std::max(size, most), kFirstReserve)
                                                    : std::max(size, most));
            void* p = ::VirtualAlloc(nullptr, reserved_, MEM_RESERVE, PAGE_NOACCESS);
            if (p && ::VirtualAlloc(p, Round(size ? size : 1), MEM_COMMIT, PAGE_READWRITE)) {
                data_ = static_cast<char*>(p);
                size_ = size;
                return;
            }
            if (p)
                ::VirtualFree(p, 0, MEM_RELEASE);
            reserved_ = 0;
        }
        Resize(size, 0);
    }
    ~Block() override {
        if (reserved_)
            ::VirtualFree(data_, 0, MEM_RELEASE);
        else
            std::free(data_);
    }
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;

    void Resize(size_t size, size_t used) override {
        if (reserved_ && size <= reserved_) {
            if (!::VirtualAlloc(data_, Round(size ? size : 1), MEM_COMMIT, PAGE_READWRITE))
                throw std::bad_alloc();
            size_ = size;
            return;
        }
        if (reserved_) {
            Block more(size, most_);
            std::copy(data_, data_ + used, more.data_);
            std::swap(data_, more.data_);
            std::swap(size_, more.size_);
            std::swap(reserved_, more.reserved_);
            return;
        }
        char* bigger = static_cast<char*>(std::realloc(data_, size ? size : 1));
        if (!bigger)
            throw std::bad_alloc();
        data_ = bigger;
        size_ = size;
    }

private:
    static constexpr size_t kReserveFrom = size_t(1) << 20;
    static constexpr size_t kFirstReserve = size_t(128) << 20;
    static constexpr size_t kPage = size_t(64) << 10;
    static size_t Round(size_t size) { return (size + kPage - 1) / kPage * kPage; }
    size_t most_;
    // The bytes of address space reserved, or 0 for a block made by malloc.
    size_t reserved_ = 0;
};

HANDLE H(SysHandle handle) {
    return reinterpret_cast<HANDLE>(handle);
}

// The null device reads as an empty file; a console, a serial port or a
// printer could wait for ever on a read.
bool IsNullDevice(HANDLE file) {
    struct IoStatus {
        union {
            LONG status;
            void* pointer;
        };
        ULONG_PTR information;
    };
    struct DeviceInfo {
        ULONG deviceType;
        ULONG characteristics;
    };
    using QueryVolume = LONG(WINAPI*)(HANDLE, IoStatus*, void*, ULONG, ULONG);
    constexpr ULONG kDeviceInformation = 4; // FileFsDeviceInformation
    constexpr ULONG kNullDevice = 0x15;     // FILE_DEVICE_NULL
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    const auto query = ntdll ? reinterpret_cast<QueryVolume>(reinterpret_cast<void*>(
                                   ::GetProcAddress(ntdll, "NtQueryVolumeInformationFile")))
                             : nullptr;
    IoStatus io{};
    DeviceInfo info{};
    return query && query(file, &io, &info, sizeof info, kDeviceInformation) == 0 &&
           info.deviceType == kNullDevice;
}

class Win32ReadCalls final : public ReadCalls {
public:
    // The system's own parsing for a name it takes as a device (NUL, CON,
    // \\.\pipe\...), and the long form only where the name needs it. Others
    // may have the file open, also for writing: it reads as it is.
    int OpenToRead(const AnsiString& name, SysHandle& file) override {
        const HANDLE h = ::CreateFileW(SystemPath(name).c_str(), GENERIC_READ,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                       nullptr, OPEN_EXISTING,
                                       FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
        if (h == INVALID_HANDLE_VALUE)
            return int(::GetLastError());
        file = reinterpret_cast<SysHandle>(h);
        return 0;
    }
    int Describe(SysHandle file, ReadKind& kind, uint64_t& size) override {
        switch (::GetFileType(H(file))) {
        case FILE_TYPE_DISK: {
            LARGE_INTEGER bytes{};
            if (!::GetFileSizeEx(H(file), &bytes))
                return int(::GetLastError());
            kind = ReadKind::Regular;
            size = uint64_t(bytes.QuadPart);
            return 0;
        }
        case FILE_TYPE_PIPE:
            kind = ReadKind::Stream;
            return 0;
        case FILE_TYPE_CHAR:
            kind = IsNullDevice(H(file)) ? ReadKind::Empty : ReadKind::Waits;
            return 0;
        default:
            kind = ReadKind::Unsupported;
            return 0;
        }
    }
    int Ready(SysHandle file, size_t& ready, bool& ended) override {
        DWORD bytes = 0;
        ended = false;
        if (!::PeekNamedPipe(H(file), nullptr, 0, nullptr, &bytes, nullptr)) {
            const DWORD code = ::GetLastError();
            if (code != ERROR_BROKEN_PIPE && code != ERROR_PIPE_NOT_CONNECTED)
                return int(code);
            ended = true; // the writer is gone: that was all
        }
        ready = bytes;
        return 0;
    }
    int ReadSome(SysHandle file, char* buffer, size_t size, size_t& got) override {
        DWORD n = 0;
        got = 0;
        if (!::ReadFile(H(file), buffer, DWORD(std::min(size, size_t(1) << 30)), &n, nullptr)) {
            const DWORD code = ::GetLastError();
            // The writer gone is the end; a message longer than the read
            // gives the rest in the next.
            if (code == ERROR_BROKEN_PIPE || code == ERROR_HANDLE_EOF)
                return 0;
            if (code != ERROR_MORE_DATA)
                return int(code);
        }
        got = n;
        return 0;
    }
    void Close(SysHandle file) override { ::CloseHandle(H(file)); }
    std::unique_ptr<ReadBlock> NewBlock(size_t size, size_t most) override {
        return std::make_unique<Block>(size, most);
    }

    bool WouldWait(int) override { return false; }
    // A folder is refused as opening one for reading is.
    int RefusalCode(ReadRefusal why) override {
        // Directory, NotReady, TooLarge, Unsupported.
        static constexpr int kCodes[] = {ERROR_ACCESS_DENIED, ERROR_NOT_READY,
                                         ERROR_FILE_TOO_LARGE, ERROR_NOT_SUPPORTED};
        return kCodes[int(why)];
    }
};

} // namespace

ReadCalls& SystemReadCalls() {
    static Win32ReadCalls calls;
    return calls;
}
