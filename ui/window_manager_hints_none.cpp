// SPDX-License-Identifier: GPL-3.0-or-later
// A window system without X11's hints: its window manager places and decorates the windows
// on its own.
#include "ui/window_manager_hints.h"

namespace cartivo::ui {

void AskForTitleAndBorderOnly(QWidget&) {}

void LeaveTheProgramsGroup(QWidget&) {}

void KeepOffTheTaskBar(QWidget&) {}

void ForgetTransientOwner(QWidget&) {}

std::unique_ptr<QAbstractNativeEventFilter> WatchBlockedCloseRequests(
    std::function<void(QWidget&)>) {
    return nullptr;
}

}  // namespace cartivo::ui
