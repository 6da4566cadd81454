// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/secondary_window.h"

#include "ui/twips.h"
#include "ui/window_manager_hints.h"

namespace cartivo::ui {

SecondaryWindow::SecondaryWindow(Qt::WindowFlags kind, QPoint firstPlaceTwips)
    : PeriodWindow(kind), firstPlaceTwips_(firstPlaceTwips) {}

void SecondaryWindow::ShowWithoutWaiting() {
    const bool first = !shownBefore_;
    if (first) {
        move(Pixels(firstPlaceTwips_.x()), Pixels(firstPlaceTwips_.y()));
        shownBefore_ = true;
    }
    show();
    ForgetTransientOwner(*this);  // set again by every showing
    if (first)
        OnFirstShowing();
    // Showing leaves a window the user minimized iconic; it must come back as well.
    if (isMinimized())
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    raise();
    activateWindow();
}

void SecondaryWindow::showEvent(QShowEvent* event) {
    // Before the window manager sees the window.
    LeaveTheProgramsGroup(*this);
    if (windowType() == Qt::Tool)
        KeepOffTheTaskBar(*this);
    PeriodWindow::showEvent(event);
}

}  // namespace cartivo::ui
