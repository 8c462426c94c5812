// The lines of a line list, kept as a text editor keeps its text: their bytes
// in a few large blocks and an index of where each line starts and how long
// it is. A million lines cost a few allocations, not a million, and moving
// lines moves index entries only.
//
// The lines read from a file stay where the reading put them (the fixed
// block); lines added or written later go to the end of a second block (the
// tail). A line written over with a text that fits is written in place; a
// longer one goes to the tail and its old bytes are dead. When the tail must
// grow while the dead bytes outnumber the live ones, every line is copied
// into a new tail in list order and the old blocks go.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string_view>
#include <vector>

class ReadBlock;

class LineStore {
public:
    LineStore();
    ~LineStore();
    // A copy holds its lines in a tail of its own; a move takes the blocks.
    LineStore(const LineStore& other);
    LineStore(LineStore&& other) noexcept;
    LineStore& operator=(const LineStore& other);
    LineStore& operator=(LineStore&& other) noexcept;

    size_t Count() const { return index_.size(); }
    // Line i, read in place: valid until the store changes.
    std::string_view Line(size_t i) const;
    // The bytes of every line and a CR LF after each.
    size_t TextSize() const;
    // The tail bytes copies of every line take: the sum of their Footprints.
    size_t LiveBytes() const { return live_; }
    // The bytes the blocks hold, dead and spare ones with the lines'.
    size_t HeldBytes() const { return fixedSize_ + tailCapacity_; }

    // What may fail, asked for before a change: room in the index for
    // `lines` more lines and room in the tail for `bytes` more (Footprint of
    // each line). Each throws std::bad_alloc or std::length_error and leaves
    // the store as it was; what was asked for then cannot fail.
    void ReserveLines(size_t lines);
    void ReserveBytes(size_t bytes);
    // The tail bytes a line of `length` bytes takes.
    static size_t Footprint(size_t length);
    // The bytes that writing `text` over line i takes from the tail: none
    // when it fits in place.
    size_t WriteFootprint(size_t i, std::string_view text) const;

    // Changes that need only the room asked for before.
    void Insert(size_t i, std::string_view text);
    void Append(std::string_view text) { Insert(Count(), text); }
    void Write(size_t i, std::string_view text);

    // Changes that never need memory.
    void Erase(size_t i);
    void Swap(size_t i, size_t j);
    void Reverse();
    // Line `middle` becomes the first and the lines before it go to the end.
    void Rotate(size_t middle);
    void Clear();
    void Exchange(LineStore& other) noexcept;

    // Makes the store hold the lines of `text`, the bytes of `block`, in
    // place (see ForEachTextLine), in place of its own. Fails as the
    // reservations do, the store then empty.
    void Adopt(std::unique_ptr<ReadBlock> block, std::string_view text);
    // Appends copies of every line of `other` (which may be this store): all
    // of them or, failing as the reservations do (of other.Count() lines and
    // other.LiveBytes() bytes), none.
    void AppendAll(const LineStore& other);

private:
    // An index entry: the offset of the line's first byte in the offsets of
    // the fixed block, then of the tail (40 bits), and its length (24 bits).
    // A longer line has the length kLong and its real length in the 8 bytes
    // before its text in the tail.
    static constexpr int kOffsetBits = 40;
    static constexpr uint64_t kOffsetMask = (uint64_t(1) << kOffsetBits) - 1;
    static constexpr size_t kLong = (size_t(1) << (64 - kOffsetBits)) - 1;

    const char* At(uint64_t offset) const;
    char* At(uint64_t offset);
    size_t Length(uint64_t entry) const;
    // Copies `text` to the end of the tail and gives its entry; the room is there.
    uint64_t Put(std::string_view text);
    // The bytes in use that no line owns.
    size_t Dead() const { return fixedSize_ + tailUsed_ - live_; }
    // A tail of `capacity` bytes with every line copied into it in list order.
    void Compact(size_t capacity);

    std::vector<uint64_t> index_;
    // The fixed block: a file's bytes, with their owner.
    std::unique_ptr<ReadBlock> fixedBlock_;
    char* fixed_ = nullptr;
    size_t fixedSize_ = 0;
    // Bytes from the global operator new, as every other allocation of the
    // list's, so that whatever replaces it sees the tail too.
    struct FreeBytes {
        void operator()(char* p) const { ::operator delete(p); }
    };
    using Bytes = std::unique_ptr<char, FreeBytes>;
    static Bytes NewBytes(size_t size) { return Bytes(static_cast<char*>(::operator new(size))); }
    Bytes tail_;
    size_t tailUsed_ = 0;
    size_t tailCapacity_ = 0;
    // The bytes the lines take: their footprints.
    size_t live_ = 0;
};
