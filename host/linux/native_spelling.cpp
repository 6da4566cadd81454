// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/linux/native_spelling.h"

#include <algorithm>
#include <system_error>
#include <vector>

#include "host/dos_path.h"
#include "host/linux/native_file.h"
#include "host/text_encoding.h"

namespace fs = std::filesystem;

namespace cartivo::host {

namespace {

// A native name that is not UTF-8 is also found by its Windows-1252 reading, which is how the
// launcher shows and keeps it: the text it was shown as leads back to the very file.
bool NameMatches(const std::string& native, const std::string& name) {
    return EqualsIgnoringCase(native, name) ||
           (!IsValidUtf8(native) && EqualsIgnoringCase(Windows1252ToUtf8(native), name));
}

}  // namespace

std::optional<std::string> FindSpelling(const fs::path& folder, const std::string& name,
                                        bool (*accept)(const fs::path&)) {
    if (!accept)
        accept = EntryExists;
    if (accept(folder / name))
        return name;
    // An unreadable folder holds no other spelling.
    std::error_code unreadable;
    std::vector<std::string> matches;
    for (FolderEntry& entry : FolderEntries(folder, unreadable)) {
        if (NameMatches(entry.name, name) && accept(folder / entry.name))
            matches.push_back(std::move(entry.name));
    }
    if (matches.empty())
        return std::nullopt;
    return *std::min_element(matches.begin(), matches.end());
}

}  // namespace cartivo::host
