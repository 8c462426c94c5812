// Saving a file's new text so that the file keeps what it was besides its
// text (links, owner, group, mode, extended attributes) and its old bytes
// survive every failure and a kill.
#pragma once

#include <string_view>
#include <unistd.h>

#include "platform/SysUtils.h"

// A descriptor closed on every way out.
class FileHandle {
public:
    explicit FileHandle(int fd = -1) : fd_(fd) {}
    ~FileHandle() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    int Get() const { return fd_; }
    void Reset(int fd) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = fd;
    }
    // Gives the descriptor up without closing it.
    int Release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    // Closes now and reports whether the system took everything.
    bool Close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

// The full path of a file name as the error messages show it.
AnsiString FullFilePath(const AnsiString& name);

// "Cannot create file "<full path>". <reason>".
[[noreturn]] void ThrowCreateError(const AnsiString& name, int code);

// Writes `text` as the whole content of the file `name`, the file an open()
// of the name reaches (a link to a file not there yet makes that file), and
// fails where open() would: by a new file renamed over the old one
// where that keeps everything the old file had, otherwise in place after a
// backup of the old bytes. Fails with EFCreateError when the file cannot be
// written at all (the file is not touched) or EWriteError when the writing
// fails (the old bytes are back in the file).
void ReplaceFileText(const AnsiString& name, std::string_view text);
