// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cartivo::pkunzip {

struct UnpackArguments {
    std::string archive;
    std::string destination;
};

// The archive and the folder from "PKUNZIP <archive> <folder>", where the archive path is not
// quoted and may hold any blank or quote. The command line as the starter built it, when given
// and when it splits into the very words the program got, is read as text: the archive is all
// between the program word's blank and the last blank. Otherwise the words between the first
// and the last are joined with single blanks. Empty when no archive and folder are given.
std::optional<UnpackArguments> ReadArguments(std::optional<std::string_view> commandLine,
                                             const std::vector<std::string>& words);

}  // namespace cartivo::pkunzip
