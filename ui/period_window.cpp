// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/period_window.h"

#include <QCloseEvent>

#include "ui/window_manager_hints.h"

namespace cartivo::ui {

PeriodWindow::PeriodWindow(Qt::WindowFlags kind)
    : QWidget(nullptr, kind | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {}

void PeriodWindow::showEvent(QShowEvent* event) {
    AskForTitleAndBorderOnly(*this);  // before the window manager sees the window
    QWidget::showEvent(event);
}

void PeriodWindow::closeEvent(QCloseEvent* event) {
    // What the window does may end the program, and so allow the close it was asked for.
    if (!ending_)
        OnCloseAsked();
    event->setAccepted(ending_);
}

}  // namespace cartivo::ui
