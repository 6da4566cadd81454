#include "host/linux/native_spelling.h"

#include <sys/stat.h>

#include <algorithm>
#include <system_error>
#include <vector>

#include "host/dos_path.h"

namespace fs = std::filesystem;

namespace cartivo::host {

namespace {

bool EntryExists(const fs::path& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0;
}

}  // namespace

std::optional<std::string> FindSpelling(const fs::path& folder, const std::string& name,
                                        bool (*accept)(const fs::path&)) {
    if (!accept)
        accept = EntryExists;
    if (accept(folder / name))
        return name;
    std::error_code error;
    std::vector<std::string> matches;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::string candidate = it->path().filename().string();
        if (EqualsIgnoringCase(candidate, name) && accept(it->path()))
            matches.push_back(std::move(candidate));
    }
    if (matches.empty())
        return std::nullopt;
    return *std::min_element(matches.begin(), matches.end());
}

}  // namespace cartivo::host
