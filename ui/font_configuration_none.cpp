// SPDX-License-Identifier: GPL-3.0-or-later
// A platform whose fonts need no configuration read at start.
#include "ui/font_configuration.h"

namespace cartivo::ui {

FontConfigurationRead::FontConfigurationRead() = default;

}  // namespace cartivo::ui
