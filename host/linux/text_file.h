// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace cartivo::host {

// Text files as the host keeps them: lines ended by CR LF, ordinary files only, and no more
// than a few MiB, so that whatever is written is read back. `path` names the file in errors.

// Writes the lines over the file where it lies, or into a new file; never through a link.
void WriteNativeTextFile(const std::filesystem::path& native, const std::string& path,
                         const std::vector<std::string>& lines);

// Replaces the file whole: the new text goes into a temporary file beside it (beside a link's
// target), renamed over it once written. In a folder that takes no new file, the file is
// rewritten in place once its whole length is reserved.
void ReplaceNativeTextFile(const std::filesystem::path& native, const std::string& path,
                           const std::vector<std::string>& lines);

// Up to `lineLimit` lines, decoded to UTF-8; UTF-16 text with a byte-order mark is read too.
std::vector<std::string> ReadNativeTextFile(const std::filesystem::path& native,
                                            const std::string& path, std::size_t lineLimit);

}  // namespace cartivo::host
