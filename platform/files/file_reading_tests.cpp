// The one reading of a whole file, over read calls of a system made up here:
// what each kind of file gives, where the reading stops, what it refuses and
// with which code, and that the file is closed on every way out. Pipes are
// made up both ways a system may have them: reads that say they would wait
// (Linux), or a count of the bytes ready (Windows).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <vector>

#include "platform/files/FileReading.h"
#include "platform/files/ReadBlocks.h"

namespace {

// The codes of this made-up system.
constexpr int kOpenFailed = 2, kDescribeFailed = 3, kReadFailed = 5, kPeekFailed = 6;
constexpr int kWouldWait = 11;
int CodeOf(ReadRefusal why) {
    return 100 + int(why);
}

// One file of the made-up system, and what its reads give.
struct FakeFile {
    ReadKind kind = ReadKind::Regular;
    AnsiString bytes;
    // What its size says, when not the size of `bytes` (a file that grows or
    // shrinks meanwhile).
    std::optional<uint64_t> claimed;
    // The most one read gives.
    size_t piece = SIZE_MAX;
    // A pipe's writer still there: nothing more comes, but nothing says so.
    bool writerStays = false;
    // Pipes that tell the bytes ready; otherwise their reads never wait.
    bool countsReady = false;
    // Where a read fails; the codes of the calls that fail at once.
    size_t failAt = SIZE_MAX;
    int openCode = 0, describeCode = 0, readyCode = 0;
    // The most memory the system has for the bytes.
    size_t room = SIZE_MAX;
};

class FakeBlock final : public ReadBlock {
public:
    FakeBlock(size_t size, size_t room) : room_(room) { Resize(size, 0); }
    ~FakeBlock() override { std::free(data_); }
    void Resize(size_t size, size_t) override {
        char* more =
            size <= room_ ? static_cast<char*>(std::realloc(data_, size ? size : 1)) : nullptr;
        if (!more)
            throw std::bad_alloc();
        data_ = more;
        size_ = size;
    }

private:
    size_t room_;
};

class FakeCalls final : public ReadCalls {
public:
    explicit FakeCalls(FakeFile file) : file_(std::move(file)) {}
    int open = 0;  // handles not closed
    int reads = 0; // read calls made
    // A read asked for more than the pipe said it had ready.
    bool askedBeyondReady = false;

    int OpenToRead(const AnsiString&, SysHandle& handle) override {
        if (file_.openCode)
            return file_.openCode;
        ++open;
        handle = 7;
        return 0;
    }
    int Describe(SysHandle, ReadKind& kind, uint64_t& size) override {
        kind = file_.kind;
        size = file_.claimed.value_or(file_.bytes.size());
        return file_.describeCode;
    }
    int Ready(SysHandle, size_t& ready, bool& ended) override {
        const size_t left = file_.bytes.size() - at_;
        ready_ = file_.countsReady ? std::min(left, file_.piece) : SIZE_MAX;
        ended = file_.countsReady && left == 0 && !file_.writerStays;
        ready = ready_;
        return file_.readyCode;
    }
    int ReadSome(SysHandle, char* buffer, size_t size, size_t& got) override {
        ++reads;
        askedBeyondReady |= size > ready_;
        if (at_ >= file_.failAt)
            return kReadFailed;
        got = std::min({size, file_.piece, file_.bytes.size() - at_});
        if (got == 0 && file_.kind == ReadKind::Stream && file_.writerStays)
            return kWouldWait;
        std::memcpy(buffer, file_.bytes.data() + at_, got);
        at_ += got;
        return 0;
    }
    void Close(SysHandle handle) override {
        EXPECT_EQ(handle, 7);
        --open;
    }
    std::unique_ptr<ReadBlock> NewBlock(size_t size, size_t) override {
        return std::make_unique<FakeBlock>(size, file_.room);
    }
    AnsiString FullPath(const AnsiString& name) override { return "/full/" + name; }
    bool WouldWait(int code) override { return code == kWouldWait; }
    int RefusalCode(ReadRefusal why) override { return CodeOf(why); }

private:
    FakeFile file_;
    size_t at_ = 0;
    size_t ready_ = SIZE_MAX;
};

AnsiString OpenError(int code) {
    return "Cannot open file \"/full/seq.txt\". " + SysErrorMessage(code);
}

// What a reading of the file gives: its bytes (a text up to its zero
// byte), or the message it fails with.
AnsiString Reading(FakeCalls& calls, const ReadRule& rule) {
    try {
        const FileBytes bytes = ReadWholeFile(calls, "seq.txt", rule);
        const std::string_view view = bytes.View();
        return AnsiString(rule.endsAtZero ? view.substr(0, view.find('\0')) : view);
    } catch (const Exception& e) {
        return "refused: " + e.Message();
    }
}

const ReadRule kText;
const ReadRule kPicture{.endsAtZero = false, .limit = 1000};

FakeFile Stream(AnsiString bytes, bool countsReady, bool writerStays, size_t piece = SIZE_MAX) {
    FakeFile f;
    f.kind = ReadKind::Stream;
    f.bytes = std::move(bytes);
    f.countsReady = countsReady;
    f.writerStays = writerStays;
    f.piece = piece;
    return f;
}

FakeFile Regular(AnsiString bytes, size_t piece = SIZE_MAX) {
    FakeFile f;
    f.bytes = std::move(bytes);
    f.piece = piece;
    return f;
}

FakeFile Kind(ReadKind kind) {
    FakeFile f = Regular("never read");
    f.kind = kind;
    return f;
}

struct Case {
    const char* what;
    FakeFile file;
    ReadRule rule;
    AnsiString gives;
};

// Each file read gives what the case says, is closed again, and no pipe is
// asked for more than it has ready; a file that is not read is not read from.
void ExpectReadings(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeCalls calls(c.file);
        EXPECT_EQ(Reading(calls, c.rule), c.gives);
        EXPECT_EQ(calls.open, 0);
        EXPECT_FALSE(calls.askedBeyondReady);
        const ReadKind kind = c.file.kind;
        if (kind != ReadKind::Regular && kind != ReadKind::Stream) {
            EXPECT_EQ(calls.reads, 0);
        }
    }
}

TEST(FileReading, EachKindOfFileGivesItsBytesOrIsRefused) {
    const AnsiString zeroAt3("ab\0cd", 5), text = "a\r\nb\r\n";
    FakeFile grown = Regular(text, 2), shrunk = Regular(text);
    grown.claimed = 1;
    shrunk.claimed = 100;
    // Past the piece that holds the zero byte a text is never read on.
    FakeFile endsEarly = Regular(zeroAt3 + AnsiString(100, 'x'), 4);
    endsEarly.failAt = 4;
    ExpectReadings({
        {"a file, in pieces", Regular(text, 2), kText, text},
        {"a file that grew meanwhile", grown, kText, text},
        {"a file that shrank meanwhile", shrunk, kText, text},
        {"an empty file", Regular(""), kText, ""},
        {"a text ends at its zero byte", endsEarly, kText, "ab"},
        {"a picture's zero bytes are bytes", Regular(zeroAt3, 2), kPicture, zeroAt3},
        {"a pipe whose writer is gone", Stream(text, false, false, 2), kText, text},
        {"a pipe that counts, its writer gone", Stream(text, true, false, 2), kText, text},
        {"a pipe whose writer stays", Stream(text, false, true), kText,
         "refused: " + OpenError(kWouldWait)},
        {"a pipe that counts, its writer stays", Stream(text, true, true), kText,
         "refused: " + OpenError(CodeOf(ReadRefusal::NotReady))},
        {"a pipe whose writer stays, ended by a zero byte", Stream(zeroAt3, false, true), kText,
         "ab"},
        {"a pipe that counts, ended by a zero byte", Stream(zeroAt3, true, true, 1), kText, "ab"},
        {"the null device", Kind(ReadKind::Empty), kText, ""},
        {"a device that could wait", Kind(ReadKind::Waits), kText,
         "refused: " + OpenError(CodeOf(ReadRefusal::NotReady))},
        {"a folder", Kind(ReadKind::Directory), kText,
         "refused: " + OpenError(CodeOf(ReadRefusal::Directory))},
        {"something else", Kind(ReadKind::Unsupported), kText,
         "refused: " + OpenError(CodeOf(ReadRefusal::Unsupported))},
    });
}

TEST(FileReading, WhatMayBeHeldIsBounded) {
    const size_t kLimit = ReadBlocks::kStreamLimit;
    AnsiString overLimit(kLimit + 1, 'x'), zeroInTime = overLimit;
    zeroInTime[kLimit - 1] = '\0';
    const AnsiString tooLarge = "refused: " + OpenError(CodeOf(ReadRefusal::TooLarge));
    // A picture's size refuses it before a byte is read, and a picture that
    // grows past its bound meanwhile is refused just the same.
    FakeFile bigPicture = Regular(AnsiString(1001, 'x')), grownPicture = bigPicture;
    bigPicture.failAt = 0;
    grownPicture.claimed = 10;
    ExpectReadings({
        {"a pipe beyond its bound", Stream(overLimit, false, false), kText, tooLarge},
        {"a pipe that counts, beyond its bound", Stream(overLimit, true, false, 1 << 20), kText,
         tooLarge},
        {"a pipe whose text ends within its bound", Stream(zeroInTime, false, true), kText,
         zeroInTime.substr(0, kLimit - 1)},
        {"a file as large as a pipe's bound and more", Regular(overLimit), kText, overLimit},
        {"a picture within its bound", Regular(AnsiString(1000, 'x')), kPicture,
         AnsiString(1000, 'x')},
        {"a picture beyond its bound", bigPicture, kPicture, tooLarge},
        {"a picture that grew beyond its bound", grownPicture, kPicture, tooLarge},
        {"a picture in a pipe beyond its bound", Stream(AnsiString(1001, '\0'), false, false),
         kPicture, tooLarge},
    });
}

TEST(FileReading, FailuresSayWhatFailedAndCloseTheFile) {
    FakeFile openFails = Regular("x"), describeFails = Regular("x"), readFails = Regular("abcd", 2),
             peekFails = Stream("x", true, false), noRoom = Regular(AnsiString(100, 'x'), 10);
    openFails.openCode = kOpenFailed;
    describeFails.describeCode = kDescribeFailed;
    readFails.failAt = 2;
    peekFails.readyCode = kPeekFailed;
    noRoom.room = 50;
    noRoom.claimed = 10; // the file grows beyond the room there is
    const struct {
        const char* what;
        FakeFile file;
        AnsiString gives;
    } cases[] = {
        {"the file does not open", openFails, OpenError(kOpenFailed)},
        {"the system cannot tell what it is", describeFails, OpenError(kDescribeFailed)},
        {"a pipe cannot tell what it holds", peekFails, OpenError(kPeekFailed)},
        {"a read fails", readFails, SReadError},
        {"no room for the bytes", noRoom, SInsertLineError},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeCalls calls(c.file);
        AnsiString message = "read";
        try {
            (void)ReadTextFile(calls, "seq.txt");
        } catch (const EFOpenError& e) {
            message = e.Message();
        } catch (const EReadError& e) {
            message = e.Message();
        } catch (const EOutOfResources& e) {
            message = e.Message();
        }
        EXPECT_EQ(message, c.gives);
        EXPECT_EQ(calls.open, 0);
    }
    // Where no lines are made of them, no room is what it is.
    FakeCalls calls(noRoom);
    EXPECT_THROW((void)ReadWholeFile(calls, "seq.txt", kPicture), std::bad_alloc);
    EXPECT_EQ(calls.open, 0);
}

} // namespace
