// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/close_requests.h"

#include <QApplication>
#include <QEvent>
#include <algorithm>
#include <utility>

#include "ui/window_manager_hints.h"

namespace cartivo::ui {

CloseRequests::CloseRequests(QObject* parent)
    : QObject(parent),
      blockedCloses_(WatchBlockedCloseRequests([this](QWidget& window) { Ask(window); })) {}

CloseRequests::~CloseRequests() = default;

void CloseRequests::Ask(QWidget& window) {
    if (!QApplication::activeModalWidget()) {
        window.close();
        return;
    }
    if (std::find(waiting_.begin(), waiting_.end(), &window) != waiting_.end())
        return;
    waiting_.emplace_back(&window);
    // Qt tells each window that a box blocked when the box goes.
    window.installEventFilter(this);
}

bool CloseRequests::eventFilter(QObject*, QEvent* event) {
    // Once the box's own handling is over: the handler that showed it runs to its end first.
    if (event->type() == QEvent::WindowUnblocked)
        QMetaObject::invokeMethod(this, &CloseRequests::CloseWaiting, Qt::QueuedConnection);
    return false;
}

void CloseRequests::CloseWaiting() {
    // A box that came meanwhile is waited for in turn.
    if (QApplication::activeModalWidget())
        return;
    for (const QPointer<QWidget>& window : std::exchange(waiting_, {})) {
        if (window) {
            window->removeEventFilter(this);
            window->close();
        }
    }
}

}  // namespace cartivo::ui
