// SPDX-License-Identifier: GPL-3.0-or-later
#include <QSocketNotifier>

#include "ui/host_handle_watch.h"

namespace cartivo::ui {

// Forwards Qt's read notifications for one descriptor as ready(), and lets setEnabled() pause them
// while the descriptor stays readable.
HostHandleWatch::HostHandleWatch(std::intptr_t handle, QObject* parent)
    : QObject(parent),
      notifier_(new QSocketNotifier(static_cast<qintptr>(handle), QSocketNotifier::Read, this)) {
    connect(static_cast<QSocketNotifier*>(notifier_), &QSocketNotifier::activated, this,
            &HostHandleWatch::ready);
}

void HostHandleWatch::setEnabled(bool enabled) {
    // The cast holds because the constructor stores a QSocketNotifier.
    static_cast<QSocketNotifier*>(notifier_)->setEnabled(enabled);
}

}  // namespace cartivo::ui
