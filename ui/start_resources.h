// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>

namespace cartivo::ui {

// Whether the process's limits leave what a start needs, asked before Qt and fontconfig
// start: with too few file descriptors GLib aborts, or the first box comes up undrawn and the
// window freezes; with too little address space fontconfig crashes on its thread. A soft limit
// below the need is raised first, as far as the hard limit lets it. Nothing when the start may
// go on; otherwise why it cannot, in one line that names the limit, its value and the need.
std::optional<std::string> StartResourcesShortfall();

// The exit status of a start that its limits leave short.
inline constexpr int kExitShortOfResources = 1;

}  // namespace cartivo::ui
