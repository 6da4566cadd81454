#pragma once

#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

namespace cartivo::host {

// Whether anything has this name, a dangling link included.
bool EntryExists(const std::filesystem::path& path);

// The entries of a folder in the order the file system gives them. A folder that cannot be
// read, or stops being readable part way, gives the entries read so far and sets `error`.
std::vector<std::filesystem::directory_entry> FolderEntries(const std::filesystem::path& folder,
                                                            std::error_code& error);

// Writes all of `bytes`, again after a signal or a short write. Returns 0, or the errno of
// the write that failed.
int WriteAll(int fd, std::string_view bytes);

}  // namespace cartivo::host
