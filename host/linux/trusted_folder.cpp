// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/linux/trusted_folder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>

#include "host/host_error.h"
#include "host/linux/native_error.h"

namespace fs = std::filesystem;

namespace cartivo::host {

namespace {

// Opens a folder only when no other user could swap it or a folder above it. WalkTrusted resolves
// the path, then goes down from / one name at a time, checking each folder through its open
// descriptor before opening the next inside it. The first problem ends the walk, and
// OpenTrustedFolder turns it into a HostError.
std::string ModeText(mode_t mode) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

bool OthersMayWrite(mode_t mode) {
    return (mode & (S_IWGRP | S_IWOTH)) != 0;
}

}  // namespace

std::optional<std::string> PassageProblem(const fs::path& folder, const struct stat& info) {
    // Root may own a folder on the way, as it usually owns / itself; OwnPlaceProblem makes no such
    // exception.
    if (info.st_uid != 0 && info.st_uid != ::geteuid()) {
        return folder.string() + " belongs to another user (uid " + std::to_string(info.st_uid) +
               "), who could put another folder in its place";
    }
    // In a sticky folder only an entry's owner may rename or remove it.
    if (OthersMayWrite(info.st_mode) && (info.st_mode & S_ISVTX) == 0) {
        return "other users may write into " + folder.string() + " (mode " +
               ModeText(info.st_mode) + ") and so put another folder in its place";
    }
    return std::nullopt;
}

std::optional<std::string> OwnPlaceProblem(const fs::path& place, const struct stat& info) {
    if (info.st_uid != ::geteuid()) {
        return place.string() + " belongs to another user (uid " + std::to_string(info.st_uid) +
               ")";
    }
    // The sticky bit is no excuse here: mode 1777 passes PassageProblem but fails this test, since
    // others could still add entries.
    if (OthersMayWrite(info.st_mode)) {
        return "other users may write into " + place.string() + " (mode " + ModeText(info.st_mode) +
               ")";
    }
    return std::nullopt;
}

TrustedWalk WalkTrusted(const fs::path& folder, TrustedEnd end) {
    std::error_code error;
    const fs::path real = fs::canonical(folder, error);
    if (error)
        ThrowFromErrno(error.value(), "Cannot open the folder", folder.string());
    TrustedWalk walk{UniqueFd(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC)), std::nullopt};
    fs::path walked = "/";
    const fs::path inside = real.relative_path();
    // Each pass checks the folder already open, then opens `name` in it. For /srv/games the passes
    // check /, /srv and /srv/games; for / alone the first pass is the last.
    for (auto name = inside.begin();; ++name) {
        struct stat info {};
        // Catches a failed open of / as well as a failed openat of the pass before, whose folder
        // `walked` already names.
        if (!walk.folder.valid() || ::fstat(walk.folder.get(), &info) != 0)
            ThrowFromErrno(errno, "Cannot open the folder", walked.string());
        const bool last = name == inside.end();
        walk.problem = last && end == TrustedEnd::OwnPlace ? OwnPlaceProblem(walked, info)
                                                           : PassageProblem(walked, info);
        // With a problem set, the descriptor is that of the folder at fault, not the one asked
        // for, so callers look at `problem` first.
        if (walk.problem || last)
            return walk;
        // A link found here was put in place of a folder since the real path was read.
        walk.folder = UniqueFd(::openat(walk.folder.get(), name->c_str(),
                                        O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        walked /= *name;
    }
}

UniqueFd OpenTrustedFolder(const fs::path& folder, const std::string& refusal,
                           const std::string& advice, TrustedEnd end) {
    TrustedWalk walk = WalkTrusted(folder, end);
    if (walk.problem) {
        throw HostError(HostErrorNumber::PermissionDenied, refusal + ": " + *walk.problem + advice);
    }
    return std::move(walk.folder);
}

}  // namespace cartivo::host
