// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>

namespace cartivo::ui {

// Where the one-window rule keeps its lock and names its channel, when that folder is the
// user's alone: in a folder that somebody else made first, they could stand in for the window.
struct RuntimeFolder {
    std::optional<std::string> path;
    // What the user is told when there is none.
    std::string missing;
};

RuntimeFolder OwnRuntimeFolder();

}  // namespace cartivo::ui
