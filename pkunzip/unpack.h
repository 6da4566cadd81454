// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace cartivo::pkunzip {

inline constexpr std::uint64_t kTotalSizeLimit = 256ull * 1024 * 1024;
inline constexpr std::size_t kEntryLimit = 10000;

struct UnpackFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Writes every regular file of the ZIP archive straight into the folder under its DOS name,
// never over a name the folder holds. All or nothing: on failure, or when asked to stop, the
// folder is as it was. An archive of more than kEntryLimit entries is refused before anything
// is written. Returns the names written.
std::vector<std::string> UnpackArchive(const std::filesystem::path& archive,
                                       const std::filesystem::path& destination,
                                       std::uint64_t sizeLimit = kTotalSizeLimit,
                                       const std::function<bool()>& stopRequested = {});

}  // namespace cartivo::pkunzip
