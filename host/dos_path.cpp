// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/dos_path.h"

#include <algorithm>

#include "host/host_error.h"

namespace cartivo::host {

namespace {

// Characters that DOS never allows in a name; wildcards are checked by the callers.
bool IsForbidden(char c) {
    // The colon can be refused outright because SplitDosPath removes the drive's colon first. The
    // cast keeps bytes above 127 from turning negative and counting as control characters.
    return c == '"' || c == '<' || c == '>' || c == '|' || c == ':' ||
           static_cast<unsigned char>(c) < 32;
}

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

}  // namespace

bool HasWildcards(std::string_view text) {
    return text.find_first_of("*?") != std::string_view::npos;
}

std::optional<char> DriveLetter(char c) {
    const char upper = ToUpperAscii(c);
    return upper >= 'A' && upper <= 'Z' ? std::optional<char>(upper) : std::nullopt;
}

std::optional<char> DriveLetterOf(std::string_view path) {
    // Only a colon in second place marks a drive; what stands before it must still be a letter, so
    // "1:\X" has none.
    if (path.size() < 2 || path[1] != ':')
        return std::nullopt;
    return DriveLetter(path[0]);
}

std::string JoinDosPath(std::string_view folder, std::string_view name) {
    std::string joined(folder);
    // "C:" and "X" join to "C:X", which is relative to the drive's current directory. A separator
    // would turn it into a path from the root.
    const bool bareDrive = folder.size() == 2 && DriveLetterOf(folder);
    if (!folder.empty() && !IsSeparator(folder.back()) && !bareDrive)
        joined += '\\';
    joined += name;
    return joined;
}

// Splits off the drive, then notes a leading separator, then collects the names.
// "c:/roms//game.zip " gives drive C, rooted, and the components "roms" and "game.zip", their
// letter case kept. The components "." and ".." stay in for NormalizeComponents to resolve.
DosPathParts SplitDosPath(std::string_view path) {
    DosPathParts parts;
    std::string text(path);
    std::replace(text.begin(), text.end(), '/', '\\');
    std::string_view rest(text);
    // A colon in second place is always read as a drive's, so a wrong letter is an error and not
    // part of a name.
    if (rest.size() >= 2 && rest[1] == ':') {
        parts.drive = DriveLetterOf(rest);
        if (!parts.drive) {
            throw HostError(HostErrorNumber::BadFileName, "Bad file name: " + std::string(path));
        }
        rest.remove_prefix(2);
    }
    // Slashes are already backslashes here, so "//server/share" is refused too. After a drive, a
    // doubled separator is allowed and names nothing.
    if (!parts.drive && rest.starts_with("\\\\")) {
        throw HostError(HostErrorNumber::BadFileName,
                        "Network paths are not supported: " + std::string(path));
    }
    if (rest.starts_with('\\')) {
        parts.rooted = true;
    }
    std::size_t start = 0;
    // The test includes the end, so a path ending in a separator gives one last empty component,
    // which is skipped. The start then moves past the end and the loop stops.
    while (start <= rest.size()) {
        std::size_t end = rest.find('\\', start);
        if (end == std::string_view::npos)
            end = rest.size();
        std::string_view component = rest.substr(start, end - start);
        // Trailing blanks are dropped by DOS; doubled separators name nothing.
        while (!component.empty() && component.back() == ' ')
            component.remove_suffix(1);
        if (!component.empty()) {
            if (std::any_of(component.begin(), component.end(), IsForbidden)) {
                throw HostError(HostErrorNumber::BadFileName,
                                "Bad file name: " + std::string(path));
            }
            parts.components.emplace_back(component);
        }
        start = end + 1;
    }
    return parts;
}

std::vector<std::string> NormalizeComponents(const std::vector<std::string>& base,
                                             const std::vector<std::string>& relative) {
    // The base is taken as it is; only the relative part is resolved.
    std::vector<std::string> result = base;
    for (const std::string& component : relative) {
        if (component == ".")
            continue;
        if (component == "..") {
            // At the root ".." has nothing to remove and stays there. From A, B the steps "..", C
            // lead to A, C.
            if (!result.empty())
                result.pop_back();
            continue;
        }
        result.push_back(component);
    }
    return result;
}

}  // namespace cartivo::host
