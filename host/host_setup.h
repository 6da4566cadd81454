// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <functional>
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
    // Shows the message boxes and must outlive the host; without one each box goes to the
    // error stream and is answered as UnseenMessageBox answers: OK to a box with OK alone,
    // Cancel to one that asks OK or Cancel.
    MessageBoxPresenter* boxes = nullptr;
    // The end of the program; without one the process exits.
    std::function<void()> endProgram;
};

// The host of the platform this program is built for.
std::unique_ptr<Host> MakeHost(HostSetup setup);

}  // namespace cartivo::host
