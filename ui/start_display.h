// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>

namespace cartivo::ui {

// Whether there is a display for the windows, asked before Qt starts: without one Qt aborts,
// with advice to reinstall the program. Nothing when the start may go on (a platform that the
// user chose with QT_QPA_PLATFORM is taken as it is); otherwise why it cannot, in one line.
std::optional<std::string> StartDisplayShortfall();

// The exit status of a start without a display.
inline constexpr int kExitNoDisplay = 1;

}  // namespace cartivo::ui
