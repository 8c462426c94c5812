// Reading a file whole: the one reading, over the system's read calls.
#include "platform/files/FileReading.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>

#include "platform/files/ReadBlocks.h"

namespace {

// The open file, closed on every way out.
class Opened {
public:
    explicit Opened(ReadCalls& calls) : calls_(calls) {}
    ~Opened() {
        if (handle != kNoHandle)
            calls_.Close(handle);
    }
    Opened(const Opened&) = delete;
    Opened& operator=(const Opened&) = delete;
    SysHandle handle = kNoHandle;

private:
    ReadCalls& calls_;
};

[[noreturn]] void ThrowOpenError(ReadCalls& calls, const AnsiString& name, int code) {
    throw EFOpenError(FormatFileMessage(SFOpenError, calls.FullPath(name), SysErrorMessage(code)));
}

[[noreturn]] void Refuse(ReadCalls& calls, const AnsiString& name, ReadRefusal why) {
    ThrowOpenError(calls, name, calls.RefusalCode(why));
}

} // namespace

FileBytes ReadWholeFile(ReadCalls& calls, const AnsiString& name, const ReadRule& rule) {
    Opened file(calls);
    if (const int code = calls.OpenToRead(name, file.handle))
        ThrowOpenError(calls, name, code);
    ReadKind kind = ReadKind::Unsupported;
    uint64_t size = 0;
    if (const int code = calls.Describe(file.handle, kind, size))
        ThrowOpenError(calls, name, code);
    switch (kind) {
    case ReadKind::Regular:
    case ReadKind::Stream:
        break;
    case ReadKind::Empty:
        return FileBytes();
    case ReadKind::Waits:
        Refuse(calls, name, ReadRefusal::NotReady);
    case ReadKind::Directory:
        Refuse(calls, name, ReadRefusal::Directory);
    case ReadKind::Unsupported:
        Refuse(calls, name, ReadRefusal::Unsupported);
    }
    const bool stream = kind == ReadKind::Stream;
    // Bytes that all count are refused by the size, before one is read.
    if (!stream && !rule.endsAtZero && size > rule.limit)
        Refuse(calls, name, ReadRefusal::TooLarge);
    const ReadBlocks blocks(stream ? std::nullopt : std::optional<uint64_t>(size), rule.limit);
    FileBytes bytes;
    bytes.block_ = calls.NewBlock(blocks.First(), blocks.Whole());
    ReadBlock& block = *bytes.block_;
    for (;;) {
        if (bytes.size_ == block.Size()) {
            const size_t bigger = blocks.Next(bytes.size_);
            if (bigger == 0)
                Refuse(calls, name, ReadRefusal::TooLarge);
            block.Resize(bigger, bytes.size_);
        }
        size_t ask = ReadBlocks::Ask(block.Size() - bytes.size_);
        // A pipe is never waited on: its writer must have put the whole text
        // in and gone, or have sent the zero byte that ends it.
        if (stream) {
            size_t ready = 0;
            bool ended = false;
            if (const int code = calls.Ready(file.handle, ready, ended))
                ThrowOpenError(calls, name, code);
            if (ended)
                break;
            if (ready == 0)
                Refuse(calls, name, ReadRefusal::NotReady);
            ask = std::min(ask, ready);
        }
        char* const at = block.Data() + bytes.size_;
        size_t got = 0;
        if (const int code = calls.ReadSome(file.handle, at, ask, got)) {
            if (calls.WouldWait(code))
                ThrowOpenError(calls, name, code);
            throw EReadError(SReadError);
        }
        if (got == 0)
            break;
        bytes.size_ += got;
        // Looked for in each read as it comes: a file of zeros ends at once.
        if (rule.endsAtZero && std::memchr(at, '\0', got))
            break;
    }
    if (rule.endsAtZero ? blocks.TooLarge(bytes.View()) : bytes.size_ > blocks.Limit())
        Refuse(calls, name, ReadRefusal::TooLarge);
    return bytes;
}

FileBytes ReadTextFile(ReadCalls& calls, const AnsiString& name) {
    try {
        return ReadWholeFile(calls, name, ReadRule());
    } catch (const std::bad_alloc&) {
        throw EOutOfResources(SInsertLineError);
    }
}
