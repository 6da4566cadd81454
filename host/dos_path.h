// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// DOS paths ignore letter case, so every reader of them compares that way.
#include "host/ascii_case.h"

namespace cartivo::host {

// A DOS path split into its parts, before any drive or directory is looked up.
struct DosPathParts {
    std::optional<char> drive;  // upper-case letter when the path names one
    bool rooted = false;        // begins at the drive's root
    std::vector<std::string> components;
};

// Accepts backslashes and forward slashes; rejects network paths and characters DOS forbids.
DosPathParts SplitDosPath(std::string_view path);

// Applies "." and ".." to components, never climbing above the root.
std::vector<std::string> NormalizeComponents(const std::vector<std::string>& base,
                                             const std::vector<std::string>& relative);

// A name in a folder: "C:\" and "C:\GAMES" both give one backslash before the name, and a bare
// drive ("C:") takes the name as drive-relative, as DOS reads "C:NAME".
std::string JoinDosPath(std::string_view folder, std::string_view name);

// The upper-case drive letter for an ASCII letter.
std::optional<char> DriveLetter(char c);
// The upper-case drive letter that a path begins with ("c:\GAMES", "C:GAME.BIN", "c:").
std::optional<char> DriveLetterOf(std::string_view path);

bool HasWildcards(std::string_view text);

}  // namespace cartivo::host
