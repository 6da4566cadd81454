// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace cartivo::host {

// The name in a native folder that DOS would take for `name`: the exact spelling when it is
// there and accepted, otherwise the first accepted name in byte order that equals it ignoring
// letter case, a name that is not UTF-8 read as Windows-1252 too. Without `accept`, every entry
// that exists counts.
std::optional<std::string> FindSpelling(const std::filesystem::path& folder,
                                        const std::string& name,
                                        bool (*accept)(const std::filesystem::path&) = nullptr);

}  // namespace cartivo::host
