// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/secondary_window.h"

namespace cartivo::ui {

// "About...": the product's title and where its makers can be found.
class AboutBox final : public SecondaryWindow {
    Q_OBJECT

public:
    AboutBox();
};

}  // namespace cartivo::ui
