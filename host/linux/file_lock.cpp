// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "host/linux/native_error.h"
#include "host/posix/unique_fd.h"

namespace cartivo::host {

namespace {

// Far more than the real path of a settings file; a note is not read beyond it.
constexpr std::size_t kLongestNote = 8192;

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
                                      const std::filesystem::path& name,
                                      std::optional<std::string_view> note) {
    const std::filesystem::path& file = name.empty() ? path : name;
    // Looked at before it is opened, so that no device is ever opened for a lock; the look
    // at what was opened below is the one that counts.
    struct stat before {};
    if (::lstat(path.c_str(), &before) == 0)
        RequireOrdinaryFile(before, file);
    // Without waiting: a named pipe put in the file's place would keep the open waiting for a
    // writer for ever. A link in its place is refused rather than followed.
    constexpr int kFlags = O_CREAT | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC;
    bool writable = note.has_value();
    UniqueFd fd(::open(path.c_str(), (writable ? O_RDWR : O_RDONLY) | kFlags, 0600));
    // A lock file that cannot be written still locks; it only carries no note.
    if (!fd.valid() && writable && (errno == EACCES || errno == EPERM || errno == EROFS)) {
        writable = false;
        fd = UniqueFd(::open(path.c_str(), O_RDONLY | kFlags, 0600));
    }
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
    // Only into a file of the lock's own: one with another name too is some other file's, which
    // is not cut short for a note. The note is for others' messages: when it cannot be written
    // the lock holds all the same, and they name no holder.
    if (writable && opened.st_nlink == 1 && ::ftruncate(fd.get(), 0) == 0) {
        (void)!::pwrite(fd.get(), note->data(), note->size(), 0);
    }
    return std::make_unique<FileLock>(std::move(fd));
}

std::optional<std::string> ReadLockNote(const std::filesystem::path& path) {
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
    struct stat opened {};
    if (!fd.valid() || ::fstat(fd.get(), &opened) != 0 || !S_ISREG(opened.st_mode))
        return std::nullopt;
    std::string note(kLongestNote, '\0');
    std::size_t read = 0;
    while (read < note.size()) {
        const ssize_t got =
            ::pread(fd.get(), note.data() + read, note.size() - read, static_cast<off_t>(read));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            break;
        read += static_cast<std::size_t>(got);
    }
    note.resize(read);
    if (note.empty())
        return std::nullopt;
    return note;
}

}  // namespace cartivo::host
