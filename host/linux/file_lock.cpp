// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>

#include "host/linux/native_error.h"
#include "host/linux/unique_fd.h"

namespace cartivo::host {

namespace {

// flock belongs to the open file, not the process: it ends when the descriptor closes, also
// when the process dies, so a killed Cartivo never leaves the lock behind. The descriptor is
// closed on exec, so no started program holds it on after the launcher.
class FileLock final : public HostLock {
public:
    explicit FileLock(UniqueFd fd) : fd_(std::move(fd)) {}

private:
    UniqueFd fd_;
};

}  // namespace

std::unique_ptr<HostLock> TryLockFile(const std::filesystem::path& file) {
    // The lock file is never written, so a link in its place leads nowhere that matters; it
    // is refused all the same rather than followed.
    UniqueFd fd(::open(file.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600));
    if (!fd.valid())
        ThrowFromErrno(errno, "Cannot open the lock file", file.string());
    while (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK)
            return nullptr;
        if (errno != EINTR)
            ThrowFromErrno(errno, "Cannot lock", file.string());
    }
    return std::make_unique<FileLock>(std::move(fd));
}

}  // namespace cartivo::host
