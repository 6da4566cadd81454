// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/linux/native_spelling.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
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

bool IsNoSuchName(int error) {
    // A name longer than the file system takes cannot be there either.
    return error == ENOENT || error == ENOTDIR || error == ENAMETOOLONG;
}

SpellingSearch SearchSpelling(const fs::path& folder, const std::string& name,
                              bool (*accept)(const fs::path&)) {
    if (!accept)
        accept = EntryExists;
    if (accept(folder / name))
        return {name, 0};
    // A name that cannot be looked at (in a folder that may be listed but not entered, or at
    // an I/O error) has a kind that nobody can tell, and so has every other spelling.
    struct stat info {};
    if (::lstat((folder / name).c_str(), &info) != 0 && !IsNoSuchName(errno))
        return {std::nullopt, errno};
    std::error_code listing;
    std::vector<std::string> matches;
    for (FolderEntry& entry : FolderEntries(folder, listing)) {
        if (NameMatches(entry.name, name) && accept(folder / entry.name))
            matches.push_back(std::move(entry.name));
    }
    // A listing cut short may have missed the first spelling.
    if (listing)
        return {std::nullopt, IsNoSuchName(listing.value()) ? 0 : listing.value()};
    if (matches.empty())
        return {};
    return {*std::min_element(matches.begin(), matches.end()), 0};
}

std::optional<std::string> FindSpelling(const fs::path& folder, const std::string& name,
                                        bool (*accept)(const fs::path&)) {
    return SearchSpelling(folder, name, accept).spelling;
}

}  // namespace cartivo::host
