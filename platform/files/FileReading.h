// Reading a file whole, before anything is made of its bytes: the one
// reading (FileReading.cpp), written over the few read calls each system
// gives (platform/linux/ReadCalls.cpp, platform/win32/ReadCalls.cpp). Line
// lists and pictures read their files through it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/files/FileCalls.h"

// What an open file is, as far as reading it goes.
enum class ReadKind {
    Regular, // a file with a size, read to its end
    Stream,  // a pipe or device, read as far as it holds bytes
    Empty,   // the null device
    Waits,   // a device whose every read could wait for ever
    Directory,
    Unsupported, // anything else the system opens
};

// The reading's own refusals; each system gives its code for the message,
// from a table in this order.
enum class ReadRefusal { Directory, NotReady, TooLarge, Unsupported };

// The memory a file's bytes go to, made as each system makes it best.
class ReadBlock {
public:
    virtual ~ReadBlock() = default;
    char* Data() const { return data_; }
    size_t Size() const { return size_; }
    // Makes the block `size` bytes, keeping its first `used` bytes; throws
    // std::bad_alloc, the block as it was, when there is no room.
    virtual void Resize(size_t size, size_t used) = 0;

protected:
    char* data_ = nullptr;
    size_t size_ = 0;
};

// The system calls a reading is made of. Every call that can fail gives the
// system's error code (errno, or Win32's GetLastError()), 0 when it was done.
class ReadCalls {
public:
    virtual ~ReadCalls() = default;

    // Opens `name` for reading without waiting: not for a pipe's writer,
    // not for a device.
    virtual int OpenToRead(const AnsiString& name, SysHandle& file) = 0;
    // What the open file is; `size` for a Regular one.
    virtual int Describe(SysHandle file, ReadKind& kind, uint64_t& size) = 0;
    // How many bytes a Stream holds that a read takes without waiting, or
    // SIZE_MAX where its reads never wait (they fail with a code for which
    // WouldWait holds); `ended` when its writer is gone and nothing is left.
    virtual int Ready(SysHandle file, size_t& ready, bool& ended) = 0;
    // Reads up to `size` bytes where the file stands; `got` 0 at its end.
    virtual int ReadSome(SysHandle file, char* buffer, size_t size, size_t& got) = 0;
    virtual void Close(SysHandle file) = 0;
    // A block of `size` bytes that may grow up to `most`; throws
    // std::bad_alloc when there is no room.
    virtual std::unique_ptr<ReadBlock> NewBlock(size_t size, size_t most) = 0;

    // The full path of a name, as messages give it.
    virtual AnsiString FullPath(const AnsiString& name) { return FullFilePath(name); }
    // A read refused because it would have waited.
    virtual bool WouldWait(int code) = 0;
    virtual int RefusalCode(ReadRefusal why) = 0;
};

// The calls of the system the program runs on.
ReadCalls& SystemReadCalls();

// How a file is read.
struct ReadRule {
    // A text ends at its first zero byte; a picture's bytes do not.
    bool endsAtZero = true;
    // The most bytes it may have: a file with more is refused.
    size_t limit = SIZE_MAX;
};

// A file's bytes, read whole.
class FileBytes {
public:
    std::string_view View() const { return block_ ? std::string_view(block_->Data(), size_) : ""; }
    // The block the bytes are in, for whoever keeps them; View() is empty then.
    std::unique_ptr<ReadBlock> TakeBlock() {
        size_ = 0;
        return std::move(block_);
    }

private:
    friend FileBytes ReadWholeFile(ReadCalls&, const AnsiString&, const ReadRule&);
    std::unique_ptr<ReadBlock> block_;
    size_t size_ = 0;
};

// The bytes of the file `name` up to its end, or with `endsAtZero` up to
// its first zero byte. A pipe is read as far as it holds bytes and refused
// when its writer is still there with nothing ready; a device that could
// wait is refused, the null device reads empty. A pipe or device may hold a
// bounded amount (ReadBlocks). Fails with EFOpenError "Cannot open file ..."
// naming the full path and the system's reason, or EReadError when a read
// fails; std::bad_alloc when the bytes find no room.
FileBytes ReadWholeFile(ReadCalls& calls, const AnsiString& name, const ReadRule& rule);

// A text file's bytes, as ReadWholeFile; no room for them is
// EOutOfResources "Unable to insert a line", as for the lines they make.
FileBytes ReadTextFile(ReadCalls& calls, const AnsiString& name);
