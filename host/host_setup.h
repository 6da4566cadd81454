// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "host/host.h"

namespace cartivo::host {

// What a host is made with. Empty fields take the platform's defaults.
struct HostSetup {
    // Where the host keeps its drives; empty: the user's own prefix.
    std::filesystem::path prefix;
    // Where helper programs such as PKUNZIP are looked for first; none given: the program's
    // own folders.
    std::optional<std::vector<std::filesystem::path>> programFolders;
};

// The host of the platform this program is built for.
std::unique_ptr<Host> MakeHost(HostSetup setup);

}  // namespace cartivo::host
