// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/linux/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>
#include <optional>

#include "host/host_error.h"
#include "host/host_limits.h"
#include "host/linux/native_error.h"
#include "host/linux/native_file.h"
#include "host/posix/unique_fd.h"
#include "host/text_file_content.h"

namespace fs = std::filesystem;

namespace cartivo::host {

namespace {

void RequireOrdinaryFile(const struct stat& info, const std::string& what,
                         const std::string& dosPath) {
    if (!S_ISREG(info.st_mode)) {
        throw HostError(HostErrorNumber::PathFileAccessError,
                        what + " " + dosPath + ": it is " + KindOf(info.st_mode) +
                            ", and only ordinary files are read or written as text");
    }
}

// Opens a text file only when it is an ordinary file (or a link to one). The first look
// keeps a pipe or device from being opened at all; O_NONBLOCK keeps one that took its place
// meanwhile from blocking, and the second look refuses it.
UniqueFd OpenTextFile(const fs::path& native, int flags, const std::string& what,
                      const std::string& dosPath) {
    struct stat info {};
    if (stat(native.c_str(), &info) == 0)
        RequireOrdinaryFile(info, what, dosPath);
    UniqueFd fd(::open(native.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644));
    if (!fd.valid())
        ThrowFromErrno(errno, what, dosPath);
    if (::fstat(fd.get(), &info) != 0)
        ThrowFromErrno(errno, what, dosPath);
    RequireOrdinaryFile(info, what, dosPath);
    return fd;
}

void Finish(UniqueFd fd, const std::string& dosPath) {
    if (::fsync(fd.get()) != 0)
        ThrowFromErrno(errno, "Cannot write", dosPath);
    if (::close(fd.Release()) != 0)
        ThrowFromErrno(errno, "Cannot write", dosPath);
}

// Rewrites an existing file where it lies, for a folder that takes no new file. The whole new
// length is reserved first, so a full disk fails before a byte of the old text changes.
void RewriteInPlace(const fs::path& native, const std::string& text, const std::string& dosPath) {
    UniqueFd fd = OpenTextFile(native, O_WRONLY, "Cannot write", dosPath);
    const auto length = static_cast<off_t>(text.size());
    if (length > 0) {
        // fallocate itself, not posix_fallocate: the C library's stand-in for a file system
        // without it writes through the file and fails on a descriptor opened for writing.
        const int reserved = ::fallocate(fd.get(), 0, 0, length) == 0 ? 0 : errno;
        if (reserved == EOPNOTSUPP || reserved == EINVAL) {
            throw HostError(HostErrorNumber::PathFileAccessError,
                            "Cannot write " + dosPath +
                                ": its folder takes no new file, so it would have to be "
                                "rewritten in place, and its file system cannot reserve the "
                                "space first; the old text is kept rather than risk losing it");
        }
        if (reserved != 0)
            ThrowFromErrno(reserved, "Cannot write", dosPath);
    }
    if (const int error = WriteAll(fd.get(), text))
        ThrowFromErrno(error, "Cannot write", dosPath);
    if (::ftruncate(fd.get(), length) != 0)
        ThrowFromErrno(errno, "Cannot write", dosPath);
    Finish(std::move(fd), dosPath);
}

}  // namespace

void WriteNativeTextFile(const fs::path& native, const std::string& path,
                         const std::vector<std::string>& lines) {
    const fs::path parent = native.parent_path();
    RequireFolder(parent, path);
    struct stat info {};
    const bool exists = ::stat(native.c_str(), &info) == 0;
    if (exists)
        RequireOrdinaryFile(info, "Cannot write", path);
    if (cartivo::host::IsLink(native)) {
        throw HostError(HostErrorNumber::PathFileAccessError,
                        "Cannot write " + path +
                            ": it is a symbolic link, and a new file is never written through "
                            "one, which could lead the writing to any file");
    }
    if (exists ? IsWriteProtected(native) : IsWriteProtected(parent)) {
        ThrowReadOnly("Cannot write", path);
    }
    const std::string text = TextOfLines(lines, path);
    // A link put in the name's place meanwhile is not followed, and a file made meanwhile is
    // not taken for ours.
    UniqueFd fd = OpenTextFile(native, O_WRONLY | O_NOFOLLOW | (exists ? 0 : O_CREAT | O_EXCL),
                               "Cannot write", path);
    int error = ::ftruncate(fd.get(), 0) == 0 ? 0 : errno;
    if (!error)
        error = WriteAll(fd.get(), text);
    if (!error && ::close(fd.Release()) != 0)
        error = errno;
    if (error) {
        // A file made here and cut short would be read as whole next time: it goes again.
        if (!exists)
            ::unlink(native.c_str());
        ThrowFromErrno(error, "Cannot write", path);
    }
}

void ReplaceNativeTextFile(const fs::path& native, const std::string& path,
                           const std::vector<std::string>& lines) {
    RequireFolder(native.parent_path(), path);
    struct stat info {};
    const bool exists = ::stat(native.c_str(), &info) == 0;
    if (exists) {
        RequireOrdinaryFile(info, "Cannot write", path);
        if (IsWriteProtected(native))
            ThrowReadOnly("Cannot write", path);
    }

    // A link keeps pointing where it did: the new file goes beside its target.
    std::error_code error;
    const fs::path target = exists ? fs::canonical(native, error) : native;
    if (error)
        ThrowFromErrno(error.value(), "Cannot write", path);
    const fs::path folder = target.parent_path();
    const std::string text = TextOfLines(lines, path);

    if (IsWriteProtected(folder)) {
        if (!exists)
            ThrowReadOnly("Cannot write in the folder of", path);
        RewriteInPlace(target, text, path);
        return;
    }

    std::string hidden = target.filename().string();
    hidden.insert(0, 1, '.').append(".XXXXXX");
    std::string temporary = (folder / hidden).string();
    UniqueFd fd(::mkstemp(temporary.data()));
    if (!fd.valid())
        ThrowFromErrno(errno, "Cannot write", path);
    try {
        ::fchmod(fd.get(), exists ? (info.st_mode & 07777) : 0644);
        if (const int writeError = WriteAll(fd.get(), text))
            ThrowFromErrno(writeError, "Cannot write", path);
        Finish(std::move(fd), path);
        if (::rename(temporary.c_str(), target.c_str()) != 0) {
            ThrowFromErrno(errno, "Cannot replace", path);
        }
    } catch (...) {
        ::unlink(temporary.c_str());
        throw;
    }
}

std::vector<std::string> ReadNativeTextFile(const fs::path& native, const std::string& path,
                                            std::size_t lineLimit) {
    RequireFolder(native.parent_path(), path);
    UniqueFd fd = OpenTextFile(native, O_RDONLY, "Cannot read", path);
    std::string content;
    char buffer[65536];
    while (content.size() <= kTextFileLimit) {
        const ssize_t count = ::read(fd.get(), buffer, sizeof buffer);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            ThrowFromErrno(errno, "Cannot read", path);
        }
        if (count == 0)
            break;
        content.append(buffer, static_cast<std::size_t>(count));
    }
    return LinesOfTextFile(std::move(content), lineLimit, path);
}

}  // namespace cartivo::host
