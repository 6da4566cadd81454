// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>

#include "host/posix/unique_fd.h"

namespace cartivo::host {

// Why a folder on the way to a place of the user's lets someone else rename what it holds:
// it is owned by a user other than root and the user, or others may write into it without
// the sticky bit. Nothing when only the user and root can change it.
std::optional<std::string> PassageProblem(const std::filesystem::path& folder,
                                          const struct stat& info);

// Why a place of the user's own (a folder Cartivo keeps its drives in, a settings file) is not
// the user's alone: another user owns it, or others may write into it.
std::optional<std::string> OwnPlaceProblem(const std::filesystem::path& place,
                                           const struct stat& info);

// A folder on the way to one that is to be made is held only to PassageProblem.
enum class TrustedEnd { OwnPlace, Passage };

// The folder opened by a walk from / along its real path, each folder opened in the one before
// it without following links, as OpenSSH's StrictModes checks a home folder: every folder on
// the way must pass PassageProblem and the folder itself OwnPlaceProblem (or PassageProblem,
// as `end` says). What the descriptor reaches stays that folder, whatever is renamed later.
// The first problem met instead of a descriptor; the errno's error when a folder cannot be
// opened.
struct TrustedWalk {
    UniqueFd folder;
    std::optional<std::string> problem;
};
TrustedWalk WalkTrusted(const std::filesystem::path& folder, TrustedEnd end);

// The walk's folder; a problem is thrown as HostError 70, led by `refusal` and followed by
// `advice`.
UniqueFd OpenTrustedFolder(const std::filesystem::path& folder, const std::string& refusal,
                           const std::string& advice, TrustedEnd end = TrustedEnd::OwnPlace);

}  // namespace cartivo::host
