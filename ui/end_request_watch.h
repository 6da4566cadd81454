// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

#include "host/end_requests.h"

class QSocketNotifier;

namespace cartivo::ui {

// Takes the host's end requests on the event loop, boxes' loops included. While no receiver
// is set, a request ends the program at once, as it would unwatched: start-up has nothing of
// the user's to save yet, and neither has a program whose window is gone. The requests must
// outlive the watch.
class EndRequestWatch final : public QObject {
    Q_OBJECT

public:
    explicit EndRequestWatch(host::EndRequests& requests, QObject* parent = nullptr);

    // Each request goes to the receiver for as long as its owner lives.
    void SetReceiver(QObject& owner, std::function<void()> receiver);

private:
    host::EndRequests& requests_;
    QPointer<QObject> owner_;
    std::function<void()> receiver_;
};

}  // namespace cartivo::ui
