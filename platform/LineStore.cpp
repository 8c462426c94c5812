#include "platform/LineStore.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>
#include <utility>

#include "platform/TextLines.h"
#include "platform/files/FileReading.h"

namespace {

// The first tail: lines added to an empty list one by one need not grow it
// at every line, and a list of a few short lines holds little.
constexpr size_t kFirstTail = 256;
// The most room Clear keeps: index entries, tail bytes.
constexpr size_t kKeptLines = 1024;
constexpr size_t kKeptTail = size_t(64) << 10;
// The bytes before a long line's text that hold its length.
constexpr size_t kLengthBytes = sizeof(uint64_t);

} // namespace

LineStore::LineStore() = default;
LineStore::~LineStore() = default;

LineStore::LineStore(const LineStore& other) {
    AppendAll(other);
}

LineStore::LineStore(LineStore&& other) noexcept {
    Exchange(other);
}

LineStore& LineStore::operator=(const LineStore& other) {
    if (this != &other) {
        LineStore copy(other);
        Exchange(copy);
    }
    return *this;
}

LineStore& LineStore::operator=(LineStore&& other) noexcept {
    if (this != &other) {
        LineStore gone;
        Exchange(gone);
        Exchange(other);
    }
    return *this;
}

const char* LineStore::At(uint64_t offset) const {
    return offset < fixedSize_ ? fixed_ + offset : tail_.get() + (offset - fixedSize_);
}

char* LineStore::At(uint64_t offset) {
    return offset < fixedSize_ ? fixed_ + offset : tail_.get() + (offset - fixedSize_);
}

size_t LineStore::Length(uint64_t entry) const {
    const size_t length = size_t(entry >> kOffsetBits);
    if (length != kLong)
        return length;
    uint64_t stored = 0;
    std::memcpy(&stored, At(entry & kOffsetMask) - kLengthBytes, kLengthBytes);
    return size_t(stored);
}

std::string_view LineStore::Line(size_t i) const {
    const uint64_t entry = index_[i];
    return {At(entry & kOffsetMask), Length(entry)};
}

size_t LineStore::TextSize() const {
    size_t size = 0;
    for (const uint64_t entry : index_)
        size += Length(entry) + 2;
    return size;
}

size_t LineStore::Footprint(size_t length) {
    return length < kLong ? length : length + kLengthBytes;
}

size_t LineStore::WriteFootprint(size_t i, std::string_view text) const {
    return text.size() <= Length(index_[i]) ? 0 : Footprint(text.size());
}

void LineStore::ReserveLines(size_t lines) {
    const size_t size = index_.size();
    if (lines > index_.max_size() - size)
        throw std::length_error("too many lines");
    if (size + lines > index_.capacity())
        index_.reserve(std::max(size + lines, 2 * index_.capacity()));
}

void LineStore::ReserveBytes(size_t bytes) {
    if (bytes <= tailCapacity_ - tailUsed_)
        return;
    if (bytes > kOffsetMask || live_ > kOffsetMask - bytes)
        throw std::length_error("too much text");
    const size_t live = live_ + bytes;
    if (Dead() > live_) {
        Compact(std::max({live + live / 2, kFirstTail}));
        return;
    }
    // Grown by half: a list filled line by line copies its text about three
    // times over, and holds at most a half more than it needs.
    size_t capacity = std::max({tailUsed_ + bytes, tailCapacity_ + tailCapacity_ / 2, kFirstTail});
    if (fixedSize_ + capacity > kOffsetMask)
        capacity = tailUsed_ + bytes;
    if (fixedSize_ + capacity > kOffsetMask)
        throw std::length_error("too much text");
    Bytes grown = NewBytes(capacity);
    if (tailUsed_ != 0)
        std::memcpy(grown.get(), tail_.get(), tailUsed_);
    tail_ = std::move(grown);
    tailCapacity_ = capacity;
}

// Lines are copied in list order, so that the text form reads the new tail
// from its start to its end.
void LineStore::Compact(size_t capacity) {
    Bytes compact = NewBytes(capacity);
    size_t used = 0;
    for (uint64_t& entry : index_) {
        const size_t length = Length(entry);
        const char* from = At(entry & kOffsetMask);
        size_t field = length;
        if (length >= kLong) {
            const uint64_t stored = length;
            std::memcpy(compact.get() + used, &stored, kLengthBytes);
            used += kLengthBytes;
            field = kLong;
        }
        if (length != 0) // an empty line's text may be nowhere
            std::memcpy(compact.get() + used, from, length);
        entry = (uint64_t(field) << kOffsetBits) | used;
        used += length;
    }
    fixedBlock_.reset();
    fixed_ = nullptr;
    fixedSize_ = 0;
    tail_ = std::move(compact);
    tailUsed_ = used;
    tailCapacity_ = capacity;
}

uint64_t LineStore::Put(std::string_view text) {
    size_t field = text.size();
    if (text.size() >= kLong) {
        const uint64_t stored = text.size();
        std::memcpy(tail_.get() + tailUsed_, &stored, kLengthBytes);
        tailUsed_ += kLengthBytes;
        field = kLong;
    }
    const uint64_t offset = fixedSize_ + tailUsed_;
    if (!text.empty())
        std::memcpy(tail_.get() + tailUsed_, text.data(), text.size());
    tailUsed_ += text.size();
    live_ += Footprint(text.size());
    return (uint64_t(field) << kOffsetBits) | offset;
}

void LineStore::Insert(size_t i, std::string_view text) {
    const uint64_t entry = Put(text);
    index_.insert(index_.begin() + std::ptrdiff_t(i), entry);
}

// A text that fits is written over the old one; a long line's length stays
// before it only while the text is still long.
void LineStore::Write(size_t i, std::string_view text) {
    uint64_t& entry = index_[i];
    const size_t old = Length(entry);
    if (text.size() > old) {
        live_ -= Footprint(old);
        entry = Put(text);
        return;
    }
    const uint64_t offset = entry & kOffsetMask;
    if (!text.empty())
        std::memcpy(At(offset), text.data(), text.size());
    size_t field = text.size();
    if (text.size() >= kLong) {
        const uint64_t stored = text.size();
        std::memcpy(At(offset) - kLengthBytes, &stored, kLengthBytes);
        field = kLong;
    }
    // A long line written short leaves its length's bytes dead.
    live_ = live_ - Footprint(old) + Footprint(text.size());
    entry = (uint64_t(field) << kOffsetBits) | offset;
}

void LineStore::Erase(size_t i) {
    live_ -= Footprint(Length(index_[i]));
    index_.erase(index_.begin() + std::ptrdiff_t(i));
    if (index_.empty())
        Clear();
}

void LineStore::Swap(size_t i, size_t j) {
    std::swap(index_[i], index_[j]);
}

void LineStore::Reverse() {
    std::reverse(index_.begin(), index_.end());
}

void LineStore::Rotate(size_t middle) {
    std::rotate(index_.begin(), index_.begin() + std::ptrdiff_t(middle), index_.end());
}

// A small list's room is kept for the lines that come next, as a list
// cleared and filled again and again (a new sequence) is common; a large
// one's is given back.
void LineStore::Clear() {
    if (index_.capacity() <= kKeptLines)
        index_.clear();
    else
        std::vector<uint64_t>().swap(index_);
    fixedBlock_.reset();
    fixed_ = nullptr;
    fixedSize_ = 0;
    if (tailCapacity_ > kKeptTail) {
        tail_.reset();
        tailCapacity_ = 0;
    }
    tailUsed_ = 0;
    live_ = 0;
}

void LineStore::Exchange(LineStore& other) noexcept {
    index_.swap(other.index_);
    std::swap(fixedBlock_, other.fixedBlock_);
    std::swap(fixed_, other.fixed_);
    std::swap(fixedSize_, other.fixedSize_);
    std::swap(tail_, other.tail_);
    std::swap(tailUsed_, other.tailUsed_);
    std::swap(tailCapacity_, other.tailCapacity_);
    std::swap(live_, other.live_);
}

// Lines too long for an entry's length are copied to the tail with their
// length; every other line stays where the reading put it.
void LineStore::Adopt(std::unique_ptr<ReadBlock> block, std::string_view text) {
    Clear();
    if (text.empty())
        return;
    size_t lines = 0, longBytes = 0;
    ForEachTextLine(text, [&](std::string_view line) {
        ++lines;
        if (line.size() >= kLong)
            longBytes += Footprint(line.size());
    });
    if (text.size() > kOffsetMask)
        throw std::length_error("too much text");
    ReserveLines(lines);
    ReserveBytes(longBytes);
    fixed_ = block->Data();
    fixedSize_ = text.size();
    fixedBlock_ = std::move(block);
    const char* const start = text.data();
    ForEachTextLine(text, [&](std::string_view line) {
        if (line.size() >= kLong) {
            index_.push_back(Put(line));
            return;
        }
        index_.push_back((uint64_t(line.size()) << kOffsetBits) | uint64_t(line.data() - start));
        live_ += line.size();
    });
}

void LineStore::AppendAll(const LineStore& other) {
    const size_t n = other.Count();
    ReserveLines(n);
    ReserveBytes(other.live_);
    for (size_t i = 0; i < n; ++i)
        index_.push_back(Put(other.Line(i)));
}
