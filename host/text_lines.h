// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace cartivo::host {

// What to do with a last line that has no line end: a whole text's last line counts, while a
// text cut short at a size limit ends in a line that may be only the start of one.
enum class UnendedLine { Keep, Drop };

// The lines of a text, each decoded by DecodeLine, ended by CR LF, LF or a lone CR as the
// Windows version and every editor write them; the first `lineLimit` at most.
std::vector<std::string> SplitLines(std::string_view text,
                                    std::size_t lineLimit = std::numeric_limits<std::size_t>::max(),
                                    UnendedLine unended = UnendedLine::Keep);

// The pieces of a text between any of the separators, empty ones left out: the folders of a
// PATH, the lines of a program's messages.
std::vector<std::string_view> SplitNonEmpty(std::string_view text, std::string_view separators);

// The text of the lines, each ended by CR LF.
std::string JoinLines(const std::vector<std::string>& lines);

}  // namespace cartivo::host
