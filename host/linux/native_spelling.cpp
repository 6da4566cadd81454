// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/linux/native_spelling.h"

#include <algorithm>
#include <system_error>
#include <vector>

#include "host/dos_path.h"
#include "host/linux/native_file.h"

namespace fs = std::filesystem;

namespace cartivo::host {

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
        if (EqualsIgnoringCase(entry.name, name) && accept(folder / entry.name))
            matches.push_back(std::move(entry.name));
    }
    if (matches.empty())
        return std::nullopt;
    return *std::min_element(matches.begin(), matches.end());
}

}  // namespace cartivo::host
