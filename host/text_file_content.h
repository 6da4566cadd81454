// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace cartivo::host {

// What every host writes into a text file: the lines, each ended by CR LF; refused when it
// would hold more than the host's limit for text files, so that whatever is written is read
// back. `dosPath` names the file in the refusal.
std::string TextOfLines(const std::vector<std::string>& lines, const std::string& dosPath);

// The first `lineLimit` lines of a text file's content, read up to one byte beyond the limit
// for text files: beyond it only the lines that end within it are read, and a text whose lines
// asked for lie beyond it is refused. UTF-16 with a byte-order mark is read as its text.
std::vector<std::string> LinesOfTextFile(std::string content, std::size_t lineLimit,
                                         const std::string& dosPath);

}  // namespace cartivo::host
