// The memory a file read whole is given as it is read, the same on every
// system. A regular file's block starts at one byte more than its size (so
// that the end shows in the same pass), or at one read's worth when that is
// less, and grows with the bytes read: a huge file whose text ends early at a
// zero byte (a sparse file of zeros) costs only the bytes before it. A file
// that grows meanwhile, or has no size, is read on to its end. A pipe or
// device starts small and may hold a bounded amount only; a reading may set
// a bound of its own for every file (a picture's).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

class ReadBlocks {
public:
    // What a pipe or device may hold: one that never ends is refused instead
    // of filling the memory.
    static constexpr size_t kStreamLimit = size_t(16) << 20;
    // What one read asks for at most: the zero byte that ends the text is
    // looked for in each read as it comes, so a file of zeros ends at once.
    static constexpr size_t kReadStep = size_t(16) << 20;
    // A pipe's or device's first block.
    static constexpr size_t kStreamBlock = size_t(1) << 16;

    // For a regular file of `fileSize` bytes, or a pipe or device (no size),
    // that may hold `limit` bytes.
    explicit ReadBlocks(std::optional<uint64_t> fileSize, size_t limit = SIZE_MAX);

    // The block the reading starts with.
    size_t First() const;
    // The size a full block of `size` bytes grows to; 0 when the bytes are
    // already more than the file may hold.
    size_t Next(size_t size) const;
    // How much one read into `room` free bytes asks for.
    static size_t Ask(size_t room) { return std::min(room, kReadStep); }
    // Whether the bytes read are more than the file may hold, with no zero
    // byte ending the text within that.
    bool TooLarge(std::string_view bytes) const;
    // The most bytes the file may hold.
    size_t Limit() const { return limit_; }
    // The block that holds the whole file as its size gives it, and shows
    // its end: what a block grows to unless the file grows meanwhile.
    size_t Whole() const { return whole_; }

private:
    bool stream_;
    size_t limit_;
    // One byte more than the size: the block that holds the whole file and
    // shows its end (for a pipe or device, one byte more than its limit).
    size_t whole_;
};
