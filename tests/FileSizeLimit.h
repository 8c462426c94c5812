// A small limit on the size of every file this process writes, for the
// tests of a write that fails part way.
#pragma once

#include <sys/resource.h>

// While it lives, no file grows beyond `bytes`. The handling of SIGXFSZ is
// left as it is: the program must not end by it, so the tests that set a
// limit run in a child process with the signal at its default.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        if (getrlimit(RLIMIT_FSIZE, &saved_) != 0)
            return;
        rlimit small = saved_;
        small.rlim_cur = bytes;
        set_ = setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~FileSizeLimit() {
        if (set_)
            setrlimit(RLIMIT_FSIZE, &saved_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    // Whether the system took the limit.
    bool Set() const { return set_; }

private:
    rlimit saved_{};
    bool set_ = false;
};
