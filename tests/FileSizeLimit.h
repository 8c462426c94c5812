// A small limit on the size of every file this process writes, for the
// tests of a write that fails part way.
#pragma once

#include <csignal>
#include <sys/resource.h>

// While it lives, no file grows beyond `bytes`: a write past the limit fails
// (EFBIG) instead of ending the process with SIGXFSZ. The old limit and the
// old handling of the signal come back on every way out.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) : oldHandler_(std::signal(SIGXFSZ, SIG_IGN)) {
        if (getrlimit(RLIMIT_FSIZE, &saved_) != 0)
            return;
        rlimit small = saved_;
        small.rlim_cur = bytes;
        set_ = setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~FileSizeLimit() {
        if (set_)
            setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    // Whether the system took the limit.
    bool Set() const { return set_; }

private:
    void (*oldHandler_)(int);
    rlimit saved_{};
    bool set_ = false;
};
