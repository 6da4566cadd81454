// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace cartivo::host {

// What a look for a name's spelling in a native folder found. `error` is the errno of a look
// that failed where it was needed (the folder could not be listed, the name could not be
// looked at); the spelling is then unknown, and the name may be there all the same.
struct SpellingSearch {
    std::optional<std::string> spelling;
    int error = 0;
};

// The name in a native folder that DOS would take for `name`: the exact spelling when it is
// there and accepted, otherwise the first accepted name in byte order that equals it ignoring
// letter case, a name that is not UTF-8 read as Windows-1252 too. Without `accept`, every entry
// that exists counts. The exact spelling is looked at alone, so a folder that may be entered
// but not listed still gives it.
SpellingSearch SearchSpelling(const std::filesystem::path& folder, const std::string& name,
                              bool (*accept)(const std::filesystem::path&) = nullptr);

// SearchSpelling's spelling, for a name about to be made or used as written: a folder that
// cannot be listed holds no other spelling.
std::optional<std::string> FindSpelling(const std::filesystem::path& folder,
                                        const std::string& name,
                                        bool (*accept)(const std::filesystem::path&) = nullptr);

// Whether a failed look-up's errno says that the name is not there, rather than that it could
// not be looked at.
bool IsNoSuchName(int error);

}  // namespace cartivo::host
