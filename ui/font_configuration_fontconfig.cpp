// SPDX-License-Identifier: GPL-3.0-or-later
// Fontconfig keeps one configuration for the whole process, built by whichever caller comes
// first, safely from any thread: Qt's own later call finds it built.
#include <fontconfig/fontconfig.h>

#include <system_error>

#include "ui/font_configuration.h"

namespace cartivo::ui {

FontConfigurationRead::FontConfigurationRead() {
    try {
        // A configuration that fails to load is Qt's to meet and report, as it would without us.
        reader_ = std::thread([] { FcInit(); });
    } catch (const std::system_error&) {
        // No thread to spare: Qt reads the configuration itself, a little later.
    }
}

}  // namespace cartivo::ui
