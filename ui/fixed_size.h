// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSize>

class QWidget;

namespace cartivo::ui {

// Gives a window one size that nothing changes: the window manager is told so through equal
// minimum and maximum sizes, and a resize that comes all the same (some window managers grant
// another program's request whatever the hints say) is put back, unless the window manager
// keeps answering with its own size.
void KeepFixedSize(QWidget& window, QSize size);

}  // namespace cartivo::ui
