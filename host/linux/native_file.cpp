// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/linux/native_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>

#include "host/posix/unique_fd.h"

namespace fs = std::filesystem;

namespace cartivo::host {

// Answers questions about Linux files and copies, lists, writes and removes them. Functions that
// take an open folder's descriptor resolve names against it, so renaming that folder meanwhile
// does not lead them elsewhere. Failures come back as an errno value or an error_code, or simply
// as false from the yes-or-no checks. Both listing functions share ListOpenFolder, and tree
// removal calls itself on each subfolder it finds there.
fs::path PathThrough(int fd, const fs::path& name) {
    fs::path through = "/proc/self/fd/" + std::to_string(fd);
    struct stat opened {};
    struct stat reached {};
    // Device and inode together identify a file, so the /proc path is used only when it is seen to
    // reach the very file that is open.
    if (::fstat(fd, &opened) == 0 && ::stat(through.c_str(), &reached) == 0 &&
        opened.st_dev == reached.st_dev && opened.st_ino == reached.st_ino)
        return through;
    return name;
}

bool EntryExists(const fs::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

bool IsRegularFile(const fs::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool IsFolder(const fs::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsWriteProtected(const fs::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return false;
    // The mode bit is tested by itself because access grants root writing regardless of it; access
    // adds cases the bit does not show, such as a read-only mount.
    return (info.st_mode & S_IWUSR) == 0 || ::access(path.c_str(), W_OK) != 0;
}

std::string KindOf(mode_t mode) {
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a pipe (FIFO)";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    if (S_ISSOCK(mode))
        return "a socket";
    // Ordinary files are not told apart here, so the caller must have ruled them out already.
    return "not an ordinary file";
}

bool IsLink(const fs::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

bool IsDanglingLink(const fs::path& path) {
    struct stat info {};
    // Only ENOENT counts: a link that loops or whose target may not be reached is not called
    // dangling.
    return IsLink(path) && ::stat(path.c_str(), &info) != 0 && errno == ENOENT;
}

int CopyToNewFile(const fs::path& source, int folder, const std::string& name) {
    const UniqueFd in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    if (!in.valid())
        return errno;
    // O_EXCL fails on any existing name, even a dangling link. The clean-up below therefore runs
    // only for a file that this call created.
    UniqueFd out(
        ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (!out.valid())
        return errno;
    int error = 0;
    char buffer[1 << 16];
    while (!error) {
        const ssize_t count = ::read(in.get(), buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0) {
            error = count < 0 ? errno : 0;
            break;
        }
        error = WriteAll(out.get(), std::string_view(buffer, static_cast<std::size_t>(count)));
    }
    // Closed by hand because close can report a write error that came late. Release keeps `out`
    // from closing the number a second time, and an earlier error takes precedence.
    if (::close(out.Release()) != 0 && !error)
        error = errno;
    if (error)
        ::unlinkat(folder, name.c_str(), 0);
    return error;
}

namespace {

// Reads the listing of the folder that the descriptor, which it takes over, has open.
std::vector<FolderEntry> ListOpenFolder(int fd, std::error_code& error) {
    std::vector<FolderEntry> entries;
    error.clear();
    // Once fdopendir succeeds, the stream owns the descriptor and closedir closes it; if it fails,
    // the descriptor is still ours to close.
    const std::unique_ptr<DIR, int (*)(DIR*)> listing(fd >= 0 ? ::fdopendir(fd) : nullptr,
                                                      ::closedir);
    if (!listing) {
        // Read before close can change it; when `fd` is negative it still holds the reason the
        // open or duplication failed.
        error.assign(errno, std::generic_category());
        if (fd >= 0)
            ::close(fd);
        return entries;
    }
    // A descriptor duplicated from another shares its place in the listing.
    ::rewinddir(listing.get());
    for (;;) {
        // readdir returns null both at the end and on failure, and leaves errno alone at the end,
        // so only a zero set beforehand tells them apart.
        errno = 0;
        const dirent* entry = ::readdir(listing.get());
        if (!entry) {
            if (errno != 0)
                error.assign(errno, std::generic_category());
            return entries;
        }
        const std::string_view name(entry->d_name);
        if (name != "." && name != "..")
            entries.push_back({std::string(name), entry->d_type});
    }
}

}  // namespace

std::vector<FolderEntry> FolderEntries(const fs::path& folder, std::error_code& error) {
    return ListOpenFolder(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC), error);
}

std::vector<FolderEntry> FolderEntriesAt(int folder, std::error_code& error) {
    // The listing closes what it is given, so it gets a duplicate and the caller's descriptor
    // stays open.
    return ListOpenFolder(::fcntl(folder, F_DUPFD_CLOEXEC, 0), error);
}

int RemoveTreeAt(int folder, const std::string& name) {
    // A file or a link fails to open with these flags, giving ENOTDIR or ELOOP, and is then
    // unlinked as a plain name.
    const UniqueFd tree(
        ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!tree.valid())
        return errno == ENOTDIR || errno == ELOOP
                   ? (::unlinkat(folder, name.c_str(), 0) == 0 ? 0 : errno)
                   : errno;
    std::error_code error;
    // The whole listing is read before the first removal, so deleting does not disturb it. Each
    // level of nesting keeps one descriptor open.
    for (const FolderEntry& entry : FolderEntriesAt(tree.get(), error)) {
        struct stat info {};
        if (::fstatat(tree.get(), entry.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
            return errno;
        const int removed = S_ISDIR(info.st_mode) ? RemoveTreeAt(tree.get(), entry.name)
                            : ::unlinkat(tree.get(), entry.name.c_str(), 0) == 0 ? 0
                                                                                 : errno;
        if (removed)
            return removed;
    }
    // A listing that broke off is reported only after the entries it did give are gone; the folder
    // itself then stays.
    if (error)
        return error.value();
    return ::unlinkat(folder, name.c_str(), AT_REMOVEDIR) == 0 ? 0 : errno;
}

bool IsWriteProtectedAt(int folder, const std::string& name) {
    struct stat info {};
    if (::fstatat(folder, name.c_str(), &info, 0) != 0)
        return false;
    return (info.st_mode & S_IWUSR) == 0 || ::faccessat(folder, name.c_str(), W_OK, 0) != 0;
}

bool IsFileAt(int folder, const std::string& name) {
    struct stat info {};
    if (::fstatat(folder, name.c_str(), &info, 0) == 0)
        return S_ISREG(info.st_mode);
    // Following the link gave ENOENT, so either the name is missing, and this second look fails
    // too, or it is a link without a target.
    return errno == ENOENT && ::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISLNK(info.st_mode);
}

bool IsRegularFile(const fs::path& folder, const FolderEntry& entry) {
    // DT_LNK does not tell what the link leads to and DT_UNKNOWN tells nothing, so only these two
    // cost a stat.
    if (entry.type != DT_LNK && entry.type != DT_UNKNOWN)
        return entry.type == DT_REG;
    return IsRegularFile(folder / entry.name);
}

bool IsFolder(const fs::path& folder, const FolderEntry& entry) {
    if (entry.type != DT_LNK && entry.type != DT_UNKNOWN)
        return entry.type == DT_DIR;
    return IsFolder(folder / entry.name);
}

int WriteAll(int fd, std::string_view bytes) {
    // If write takes 6 of 10 bytes, the next round offers the remaining 4; empty input returns 0
    // without a call.
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

}  // namespace cartivo::host
