// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/secondary_window.h"

#include <QCloseEvent>

#include "ui/twips.h"
#include "ui/window_manager_hints.h"

namespace cartivo::ui {

SecondaryWindow::SecondaryWindow(Qt::WindowFlags kind, QPoint firstPlaceTwips)
    : QWidget(nullptr, kind | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      firstPlaceTwips_(firstPlaceTwips) {}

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
    AskForTitleAndBorderOnly(*this);
    LeaveTheProgramsGroup(*this);
    if (windowType() == Qt::Tool)
        KeepOffTheTaskBar(*this);
    QWidget::showEvent(event);
}

void SecondaryWindow::closeEvent(QCloseEvent* event) {
    if (closable_) {
        event->accept();
        return;
    }
    // The desktop's close does what the window's own button for leaving does (a selector's
    // Cancel, the About box's Ok): it hides the window, which keeps all it shows.
    event->ignore();
    hide();
}

}  // namespace cartivo::ui
