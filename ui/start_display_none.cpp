// SPDX-License-Identifier: GPL-3.0-or-later
// A platform whose desktop is always there.
#include "ui/start_display.h"

namespace cartivo::ui {

std::optional<std::string> StartDisplayShortfall() {
    return std::nullopt;
}

}  // namespace cartivo::ui
