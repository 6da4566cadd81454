// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <ostream>
#include <string>

#include "host/desktop.h"

namespace cartivo::host {

// The boxes of a program without a window: each is written to a text stream (the error
// stream), its title first, and answered as nobody chose anything. A box with OK alone is
// acknowledged; a box that asks OK or Cancel is cancelled, since nobody agreed to what OK
// would do.
class UnseenMessageBox final : public MessageBoxPresenter {
public:
    explicit UnseenMessageBox(std::ostream& out) : out_(out) {}
    int Show(const std::string& text, int style, const std::string& title) override;

private:
    std::ostream& out_;
};

}  // namespace cartivo::host
