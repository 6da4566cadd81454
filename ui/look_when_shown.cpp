// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/look_when_shown.h"

#include <utility>

#include "ui/font_configuration.h"
#include "ui/period_look.h"

namespace cartivo::ui {

// Applies the look once: tried_ is set before the work, so a call after a throw does nothing.
void LookWhenShown::Apply() {
    if (std::exchange(tried_, true))
        return;
    fonts_.Wait();
    ApplyPeriodLook(application_);
}

}  // namespace cartivo::ui
