// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace cartivo::host {

// This program's command line as its starter gave it, in UTF-8: the line whole where the
// platform hands it over (Windows always; Linux when a launcher of ours put it in
// CARTIVO_COMMAND_LINE), and the words. On Windows the words are split from the UTF-16 line,
// since main's would be in the ANSI code page, which may not hold a name's characters.
struct ProgramArguments {
    std::optional<std::string> wholeLine;
    std::vector<std::string> words;
};
ProgramArguments ReadProgramArguments(int argc, char** argv);

}  // namespace cartivo::host
