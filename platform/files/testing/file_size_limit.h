#pragma once

#include <sys/resource.h>

#include <csignal>

namespace tiltrix::files::testing {

// While it lives, writes that would make a file larger than `bytes` fail with EFBIG, as
// they would on a full disk. Root is bound by it too, where a read-only folder would not
// stop it.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) : savedSignal_(std::signal(SIGXFSZ, SIG_IGN)) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit small = saved_;
        small.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &small);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, savedSignal_);
    }

private:
    rlimit saved_{};
    void (*savedSignal_)(int);
};

}  // namespace tiltrix::files::testing
