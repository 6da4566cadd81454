// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractNativeEventFilter>
#include <functional>
#include <memory>

class QWidget;

namespace cartivo::ui {

// What the period's windows tell an X11 window manager, and what it asks of them; elsewhere
// these do nothing. Those marked "before mapping" belong in the show event, which comes before
// the window manager first sees the window.

// A title bar with the caption and a border, and no buttons: the Motif hints' decorations as
// well as their functions, since some window managers read only the decorations. Before
// mapping.
void AskForTitleAndBorderOnly(QWidget& window);

// A window group of its own: window managers keep a tool window above every window of its
// group, and Qt puts all of the program's windows in one. Before mapping.
void LeaveTheProgramsGroup(QWidget& window);

// No task-bar button and no place in a pager. Before mapping.
void KeepOffTheTaskBar(QWidget& window);

// Not transient for another window: Qt marks a tool window without a parent as transient for
// the whole program each time it is shown. After showing.
void ForgetTransientOwner(QWidget& window);

// Gives `asked` each of the program's windows whose close the window manager asks for while a
// modal box blocks it: Qt drops such a request unseen, where a window that nothing blocks gets
// it as a close event. For as long as the returned filter lives.
std::unique_ptr<QAbstractNativeEventFilter> WatchBlockedCloseRequests(
    std::function<void(QWidget&)> asked);

}  // namespace cartivo::ui
