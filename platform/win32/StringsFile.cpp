// Reading and writing line lists as files (the writing: platform/FileSaving.cpp).
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <optional>

#include "platform/Classes.h"
#include "platform/ReadBlocks.h"
#include "platform/win32/FilePaths.h"
#include "platform/FileCalls.h"

using namespace win32files;

namespace {

// A whole file, read before any line is touched.
class FileBytes {
public:
    FileBytes() = default;
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;
    ~FileBytes() { std::free(data_); }

    // Room for `size` bytes in all, the bytes so far kept.
    void Reserve(size_t size) {
        char* bigger = static_cast<char*>(std::realloc(data_, size ? size : 1));
        if (!bigger)
            throw std::bad_alloc();
        data_ = bigger;
        capacity_ = size;
    }
    char* End() const { return data_ + size_; }
    size_t Room() const { return capacity_ - size_; }
    size_t Size() const { return size_; }
    size_t Capacity() const { return capacity_; }
    // Counts `n` more bytes; true when they hold the zero byte that ends the text.
    bool Took(size_t n) {
        const char* at = End();
        size_ += n;
        return std::memchr(at, '\0', n) != nullptr;
    }
    std::string_view View() const { return {data_, size_}; }

private:
    char* data_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;
};

// The null device reads as an empty file; a console, a serial port or a
// printer could wait for ever on a read, so they are asked for nothing.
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

// The block grows with the bytes read (ReadBlocks): a huge file whose text
// ends early at a zero byte takes no commit charge for the rest.
void ReadDisk(const AnsiString& name, HANDLE file, FileBytes& bytes) {
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(file, &size))
        ThrowOpenError(name, ::GetLastError());
    const ReadBlocks blocks(uint64_t(size.QuadPart));
    bytes.Reserve(blocks.First());
    for (;;) {
        if (bytes.Room() == 0)
            bytes.Reserve(blocks.Next(bytes.Capacity()));
        DWORD got = 0;
        if (!::ReadFile(file, bytes.End(), DWORD(ReadBlocks::Ask(bytes.Room())), &got, nullptr))
            throw EReadError(SReadError);
        if (got == 0 || bytes.Took(got))
            return;
    }
}

// A pipe is read as far as it holds bytes, never waiting for more: its
// writer must have put the whole text in and gone, or have sent the zero
// byte that ends it.
void ReadPipe(const AnsiString& name, HANDLE file, const ReadBlocks& blocks, FileBytes& bytes) {
    bytes.Reserve(blocks.First());
    for (;;) {
        DWORD ready = 0;
        if (!::PeekNamedPipe(file, nullptr, 0, nullptr, &ready, nullptr)) {
            const DWORD code = ::GetLastError();
            if (code == ERROR_BROKEN_PIPE || code == ERROR_PIPE_NOT_CONNECTED)
                return; // the writer is gone: that was all
            ThrowOpenError(name, code);
        }
        if (ready == 0)
            ThrowOpenError(name, ERROR_NOT_READY);
        if (bytes.Room() == 0) {
            const size_t bigger = blocks.Next(bytes.Capacity());
            if (bigger == 0)
                ThrowOpenError(name, ERROR_FILE_TOO_LARGE);
            bytes.Reserve(bigger);
        }
        DWORD got = 0;
        const DWORD ask = DWORD(std::min<size_t>(ReadBlocks::Ask(bytes.Room()), ready));
        if (!::ReadFile(file, bytes.End(), ask, &got, nullptr)) {
            const DWORD code = ::GetLastError();
            if (code == ERROR_BROKEN_PIPE)
                return;
            if (code != ERROR_MORE_DATA) // a message longer than the read
                throw EReadError(SReadError);
        }
        if (bytes.Took(got))
            return;
    }
}

// A whole file, read before any line is touched, up to its end or its first
// zero byte. Others may have it open, also for writing: it reads as it is.
void ReadWholeFile(const AnsiString& name, FileBytes& bytes) {
    // The system's own parsing for a name it takes as a device (NUL, CON,
    // \\.\pipe\...), and the long form only where the name needs it.
    Handle file(::CreateFileW(SystemPath(name).c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN,
                              nullptr));
    if (!file.Valid())
        ThrowOpenError(name, ::GetLastError());
    try {
        switch (::GetFileType(file.Get())) {
        case FILE_TYPE_DISK:
            ReadDisk(name, file.Get(), bytes);
            break;
        case FILE_TYPE_PIPE: {
            const ReadBlocks blocks(std::nullopt);
            ReadPipe(name, file.Get(), blocks, bytes);
            // More than a pipe may hold, with no zero byte in what it may.
            if (blocks.TooLarge(bytes.View()))
                ThrowOpenError(name, ERROR_FILE_TOO_LARGE);
            break;
        }
        case FILE_TYPE_CHAR:
            if (!IsNullDevice(file.Get()))
                ThrowOpenError(name, ERROR_NOT_READY);
            break;
        default:
            ThrowOpenError(name, ERROR_NOT_SUPPORTED);
        }
    } catch (const std::bad_alloc&) {
        throw EOutOfResources(SInsertLineError);
    }
}

} // namespace

void TStrings::LoadFromFile(const AnsiString& fileName) {
    FileBytes bytes;
    ReadWholeFile(fileName, bytes);
    SetText(bytes.View());
}

void TStrings::SaveToFile(const AnsiString& fileName) const {
    ReplaceFileText(fileName, Text());
}
