// SPDX-License-Identifier: GPL-3.0-or-later
#include <QWinEventNotifier>

#include "ui/host_handle_watch.h"

namespace cartivo::ui {

// The Windows host's handles to watch are events, set while they are ready.
HostHandleWatch::HostHandleWatch(std::intptr_t handle, QObject* parent)
    : QObject(parent),
      notifier_(new QWinEventNotifier(reinterpret_cast<Qt::HANDLE>(handle), this)) {
    connect(static_cast<QWinEventNotifier*>(notifier_), &QWinEventNotifier::activated, this,
            &HostHandleWatch::ready);
}

void HostHandleWatch::setEnabled(bool enabled) {
    static_cast<QWinEventNotifier*>(notifier_)->setEnabled(enabled);
}

}  // namespace cartivo::ui
