// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <stdexcept>

namespace cartivo::test {

// The process's limit of open files, lowered for the life of the object as `ulimit -n` would
// have set it at start.
class FileLimit {
public:
    explicit FileLimit(rlim_t most) {
        if (::getrlimit(RLIMIT_NOFILE, &before_) != 0)
            throw std::runtime_error("getrlimit failed");
        rlimit lowered = before_;
        lowered.rlim_cur = most;
        if (::setrlimit(RLIMIT_NOFILE, &lowered) != 0)
            throw std::runtime_error("setrlimit failed");
    }
    ~FileLimit() { ::setrlimit(RLIMIT_NOFILE, &before_); }
    FileLimit(const FileLimit&) = delete;
    FileLimit& operator=(const FileLimit&) = delete;

    // So low that the process stands at its limit: no further descriptor opens.
    static FileLimit Reached() { return FileLimit(LowestFreeDescriptor()); }

private:
    // A new descriptor takes the lowest free number, so none opens once the limit is there.
    static rlim_t LowestFreeDescriptor() {
        const int lowest = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (lowest < 0)
            throw std::runtime_error("no descriptor is free");
        ::close(lowest);
        return static_cast<rlim_t>(lowest);
    }

    rlimit before_{};
};

}  // namespace cartivo::test
