// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <cstdint>

namespace cartivo::ui {

// Tells this thread's event loop whenever a host handle is ready, as the host says of it: a
// descriptor that is readable, or on Windows an event that is set. Ready again and again for
// as long as it stays so, until it is disabled.
class HostHandleWatch final : public QObject {
    Q_OBJECT

public:
    HostHandleWatch(std::intptr_t handle, QObject* parent);
    void setEnabled(bool enabled);

signals:
    void ready();

private:
    QObject* notifier_;  // the platform's, a child of this object
};

}  // namespace cartivo::ui
