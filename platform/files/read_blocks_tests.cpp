// The memory a file read whole is given: the blocks a reading goes through
// when every read gets all it asks for.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/files/ReadBlocks.h"

namespace {

constexpr size_t kStep = ReadBlocks::kReadStep;
constexpr size_t kLimit = ReadBlocks::kStreamLimit;

// What a reading of `bytes` bytes went through: the blocks it had, in order,
// and the bytes it read. It stops at the end of the bytes, or where a pipe or
// device may hold no more.
struct Reading {
    std::vector<size_t> blocks;
    size_t read = 0;
    bool refused = false;
};

Reading Read(const ReadBlocks& rule, size_t bytes) {
    Reading r;
    r.blocks.push_back(rule.First());
    for (;;) {
        if (r.read == r.blocks.back()) {
            const size_t bigger = rule.Next(r.read);
            if (bigger == 0) {
                r.refused = true;
                return r;
            }
            r.blocks.push_back(bigger);
        }
        const size_t got = std::min(ReadBlocks::Ask(r.blocks.back() - r.read), bytes - r.read);
        EXPECT_LE(got, kStep);
        if (got == 0)
            return r;
        r.read += got;
    }
}

// Each block holds at most twice the bytes read when it was made, the first
// at most one read's worth: the memory follows the bytes read, not the size
// the file claims.
void ExpectGrowsWithTheBytesRead(const Reading& r) {
    EXPECT_GE(r.blocks.front(), 1u);
    EXPECT_LE(r.blocks.front(), kStep);
    for (size_t i = 1; i < r.blocks.size(); ++i) {
        EXPECT_GT(r.blocks[i], r.blocks[i - 1]);
        EXPECT_LE(r.blocks[i], 2 * r.blocks[i - 1]);
    }
}

TEST(ReadBlocks, ARegularFileEndsInABlockOfItsSizeAndOneByte) {
    const uint64_t kGiB = uint64_t(1) << 30;
    for (const uint64_t size : {uint64_t(0), uint64_t(1), uint64_t(kStep - 1), uint64_t(kStep),
                                uint64_t(kStep + 1), uint64_t(3 * kStep + 5), 8 * kGiB}) {
        SCOPED_TRACE(size);
        const Reading r = Read(ReadBlocks(size), size_t(size));
        EXPECT_EQ(r.read, size);
        EXPECT_FALSE(r.refused);
        ExpectGrowsWithTheBytesRead(r);
        // The end shows in the last block: it has room for the size and the
        // byte whose absence tells the end, and no more.
        EXPECT_EQ(r.blocks.back(), size + 1);
    }
}

TEST(ReadBlocks, AFileThatGrowsMeanwhileIsReadToItsEnd) {
    const size_t claimed = kStep + 3, actual = 5 * kStep + 1;
    const Reading r = Read(ReadBlocks(claimed), actual);
    EXPECT_EQ(r.read, actual);
    EXPECT_FALSE(r.refused);
    ExpectGrowsWithTheBytesRead(r);
}

TEST(ReadBlocks, AHugeSizeCostsOneReadsWorthAndNeverWrapsAround) {
    const ReadBlocks rule(UINT64_MAX);
    EXPECT_EQ(rule.First(), kStep);
    EXPECT_EQ(rule.Next(SIZE_MAX / 2 + 1), SIZE_MAX);
    EXPECT_EQ(rule.Next(SIZE_MAX), SIZE_MAX);
}

TEST(ReadBlocks, APipeOrDeviceIsRefusedPastItsLimit) {
    const ReadBlocks rule(std::nullopt);
    // One byte past the limit is read, so that what is held tells whether a
    // zero byte ended the text in time; then no more.
    const struct {
        size_t bytes, read;
        bool refused;
    } cases[] = {
        {0, 0, false},
        {1, 1, false},
        {kLimit, kLimit, false},
        {kLimit + 1, kLimit + 1, true},
        {SIZE_MAX, kLimit + 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        const Reading r = Read(rule, c.bytes);
        EXPECT_EQ(r.read, c.read);
        EXPECT_EQ(r.refused, c.refused);
        ExpectGrowsWithTheBytesRead(r);
        EXPECT_LE(r.blocks.back(), kLimit + 1);
    }
}

// A picture's bound: no file holds more, a pipe or device no more than the
// lower of the two bounds.
TEST(ReadBlocks, ABoundOfTheReadingsOwnHoldsForEveryFile) {
    constexpr size_t kOwn = 3 * kStep + 5;
    const struct {
        const char* what;
        std::optional<uint64_t> size;
        size_t bytes, limit, read;
        bool refused;
    } cases[] = {
        {"a file within it", 2 * kStep, 2 * kStep, kOwn, 2 * kStep, false},
        {"a file as large as it", kOwn, kOwn, kOwn, kOwn, false},
        {"a file that grows past it", kStep, 5 * kStep, kOwn, kOwn + 1, true},
        {"a stream under a lower bound", std::nullopt, kLimit, kLimit / 2, kLimit / 2 + 1, true},
        {"a stream under its own, lower bound", std::nullopt, SIZE_MAX, kOwn, kLimit + 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ReadBlocks rule(c.size, c.limit);
        const Reading r = Read(rule, c.bytes);
        EXPECT_EQ(r.read, c.read);
        EXPECT_EQ(r.refused, c.refused);
        ExpectGrowsWithTheBytesRead(r);
        EXPECT_LE(r.blocks.back(), rule.Limit() + 1);
        EXPECT_EQ(rule.Limit(), c.size ? c.limit : std::min(c.limit, kLimit));
    }
    // What a regular file read beyond it holds is too large, unless a zero
    // byte ended the text within it.
    std::string over(kLimit + 1, 'x');
    EXPECT_TRUE(ReadBlocks(over.size(), kLimit).TooLarge(over));
    over[kLimit - 1] = '\0';
    EXPECT_FALSE(ReadBlocks(over.size(), kLimit).TooLarge(over));
}

TEST(ReadBlocks, OnlyAPipeOrDeviceIsTooLargeAndOnlyWithoutAZeroInItsLimit) {
    const std::string over(kLimit + 1, 'x');
    std::string zeroInTime = over, zeroTooLate = over;
    zeroInTime[kLimit - 1] = '\0';
    zeroTooLate[kLimit] = '\0';
    const struct {
        const char* what;
        bool stream;
        std::string_view bytes;
        bool tooLarge;
    } cases[] = {
        {"a stream over its limit", true, over, true},
        {"a stream with a zero byte at its limit's last byte", true, zeroInTime, false},
        {"a stream with a zero byte past its limit", true, zeroTooLate, true},
        {"a stream at its limit", true, std::string_view(over).substr(0, kLimit), false},
        {"a regular file over a stream's limit", false, over, false},
    };
    for (const auto& c : cases) {
        const ReadBlocks rule(c.stream ? std::nullopt : std::optional<uint64_t>(c.bytes.size()));
        EXPECT_EQ(rule.TooLarge(c.bytes), c.tooLarge) << c.what;
    }
}

} // namespace
