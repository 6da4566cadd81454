// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <string_view>

namespace cartivo::host {

// The unpacker's program word, the one program that is looked for in the launcher's own
// program folders before the current directory.
inline constexpr std::string_view kUnpackerName = "PKUNZIP";

// The unpacker writes an archive's files into a hidden folder inside the destination, made by
// mkdtemp from this template, and renames them into place once all are written. A killed
// unpacker leaves that folder behind, and whoever clears the destination knows it by this name.
inline constexpr std::string_view kStagingTemplate = ".pkunzip-XXXXXX";

// Whether the name is one that mkdtemp makes from the template: its fixed part, then as many
// letters or digits as the template has X's.
inline bool IsStagingName(std::string_view name) {
    constexpr std::string_view fixed = kStagingTemplate.substr(0, kStagingTemplate.find('X'));
    constexpr std::size_t random = kStagingTemplate.size() - fixed.size();
    if (name.size() != fixed.size() + random || !name.starts_with(fixed))
        return false;
    return std::all_of(name.begin() + fixed.size(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    });
}

}  // namespace cartivo::host
