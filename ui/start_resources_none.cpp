// SPDX-License-Identifier: GPL-3.0-or-later
// A platform whose limits a start does not look at.
#include "ui/start_resources.h"

namespace cartivo::ui {

std::optional<std::string> StartResourcesShortfall() {
    return std::nullopt;
}

}  // namespace cartivo::ui
