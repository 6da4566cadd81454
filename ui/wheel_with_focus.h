// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

namespace cartivo::ui {

// The mouse wheel changes the control only while it has the focus, and never gives it the
// focus: a wheel turned over it while another control has the focus passes it by.
void TakeWheelOnlyWithFocus(QWidget& control);

}  // namespace cartivo::ui
