/*
 * Picks sizes for reading in growing blocks: a known file size or the stream limit sets a target,
 * and doubling pauses there.
 */
#include "platform/ReadBlocks.h"

#include <cstring>

namespace {

// The block that holds all a reading may take and shows its end.
size_t WholeBlock(std::optional<uint64_t> fileSize) {
    if (!fileSize)
        return ReadBlocks::kStreamLimit + 1;
    return *fileSize >= SIZE_MAX - 1 ? SIZE_MAX : size_t(*fileSize) + 1;
}

} // namespace

ReadBlocks::ReadBlocks(std::optional<uint64_t> fileSize)
    : stream_(!fileSize), whole_(WholeBlock(fileSize)) {}

size_t ReadBlocks::First() const {
    return std::min(whole_, stream_ ? kStreamBlock : kReadStep);
}

size_t ReadBlocks::Next(size_t size) const {
    if (stream_ && size > kStreamLimit)
        return 0;
    const size_t twice = size > SIZE_MAX / 2 ? SIZE_MAX : size * 2;
    // A 100-byte file has whole_ 101: size 64 gives 101, not 128, and 101 gives 202 if more
    // arrives.
    return size < whole_ ? std::min(twice, whole_) : twice;
}

bool ReadBlocks::TooLarge(std::string_view bytes) const {
    // The size test comes first so that memchr has kStreamLimit bytes to search.
    return stream_ && bytes.size() > kStreamLimit && !std::memchr(bytes.data(), '\0', kStreamLimit);
}
