#include "platform/files/ReadBlocks.h"

#include <cstring>

namespace {

// One byte more than `size`, or SIZE_MAX where that does not fit.
size_t OneMore(uint64_t size) {
    return size >= SIZE_MAX - 1 ? SIZE_MAX : size_t(size) + 1;
}

} // namespace

ReadBlocks::ReadBlocks(std::optional<uint64_t> fileSize, size_t limit)
    : stream_(!fileSize), limit_(fileSize ? limit : std::min(limit, kStreamLimit)),
      whole_(OneMore(fileSize ? std::min<uint64_t>(*fileSize, limit_) : limit_)) {}

size_t ReadBlocks::First() const {
    return std::min(whole_, stream_ ? kStreamBlock : kReadStep);
}

size_t ReadBlocks::Next(size_t size) const {
    if (size > limit_)
        return 0;
    const size_t twice = size > SIZE_MAX / 2 ? SIZE_MAX : size * 2;
    // A file that grew past its size grows on up to what it may hold.
    return std::min(twice, size < whole_ ? whole_ : OneMore(limit_));
}

bool ReadBlocks::TooLarge(std::string_view bytes) const {
    return bytes.size() > limit_ && !std::memchr(bytes.data(), '\0', limit_);
}
