// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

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

const char* KindOf(mode_t mode) {
    switch (mode & S_IFMT) {
        case S_IFIFO:
            return "a named pipe (FIFO)";
        case S_IFSOCK:
            return "a socket";
        case S_IFCHR:
        case S_IFBLK:
            return "a device";
        case S_IFDIR:
            return "a folder";
        case S_IFLNK:
            return "a symbolic link";
        default:
            return "not an ordinary file";
    }
}

// Only an ordinary file can be a lock: whatever else stands at the name is left as it is,
// for the user to remove.
void RequireOrdinaryFile(const struct stat& status, const std::filesystem::path& file) {
    if (!S_ISREG(status.st_mode)) {
        throw HostError(HostErrorNumber::PathFileAccessError,
                        "Cannot use the lock file " + file.string() + ": it is " +
                            KindOf(status.st_mode) + ", not an ordinary file.");
    }
}

}  // namespace

std::unique_ptr<HostLock> TryLockFile(const std::filesystem::path& path,
                                      const std::filesystem::path& name) {
    const std::filesystem::path& file = name.empty() ? path : name;
    // Looked at before it is opened, so that no device is ever opened for a lock; the look
    // at what was opened below is the one that counts.
    struct stat before {};
    if (::lstat(path.c_str(), &before) == 0)
        RequireOrdinaryFile(before, file);
    // Without waiting: a named pipe put in the file's place would keep the open waiting for a
    // writer for ever. The lock file is never written, so a link in its place leads nowhere
    // that matters; it is refused all the same rather than followed.
    UniqueFd fd(::open(path.c_str(),
                       O_RDONLY | O_CREAT | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600));
    if (!fd.valid())
        ThrowFromErrno(errno, "Cannot open the lock file", file.string());
    struct stat opened {};
    if (::fstat(fd.get(), &opened) != 0)
        ThrowFromErrno(errno, "Cannot look at the lock file", file.string());
    RequireOrdinaryFile(opened, file);
    while (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK)
            return nullptr;
        if (errno != EINTR)
            ThrowFromErrno(errno, "Cannot lock", file.string());
    }
    return std::make_unique<FileLock>(std::move(fd));
}

}  // namespace cartivo::host
