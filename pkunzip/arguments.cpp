// SPDX-License-Identifier: GPL-3.0-or-later
#include "pkunzip/arguments.h"

#include <algorithm>

#include "host/command_line.h"

namespace cartivo::pkunzip {

namespace {

// The archive and folder are taken either from the raw line, which keeps runs of blanks and quotes
// in the archive path, or from the split words. ReadArguments picks the source, and once it picks
// the line, a failure here is final.
std::optional<UnpackArguments> FromText(std::string_view line) {
    std::string_view rest = host::CommandTail(line);
    if (rest.empty())
        return std::nullopt;
    rest.remove_prefix(1);
    const std::size_t last = rest.find_last_of(" \t");
    // Both parts must be non-empty: "a b.zip C:\out" splits at index 7, while a trailing blank
    // gives nothing.
    if (last == std::string_view::npos || last == 0 || last + 1 == rest.size())
        return std::nullopt;
    return UnpackArguments{std::string(rest.substr(0, last)), std::string(rest.substr(last + 1))};
}

}  // namespace

std::optional<UnpackArguments> ReadArguments(std::optional<std::string_view> commandLine,
                                             const std::vector<std::string>& words) {
    if (commandLine && !words.empty()) {
        const std::vector<std::string> split = host::SplitCommandLine(*commandLine);
        // The program word is left out of the comparison, so it may differ.
        if (!split.empty() &&
            std::equal(split.begin() + 1, split.end(), words.begin() + 1, words.end())) {
            return FromText(*commandLine);
        }
    }
    if (words.size() < 3)
        return std::nullopt;
    UnpackArguments arguments{words[1], words.back()};
    for (std::size_t i = 2; i + 1 < words.size(); ++i)
        arguments.archive += " " + words[i];
    return arguments;
}

}  // namespace cartivo::pkunzip
