// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/end_request_watch.h"

#include <QSocketNotifier>
#include <utility>

namespace cartivo::ui {

EndRequestWatch::EndRequestWatch(host::EndRequests& requests, QObject* parent)
    : QObject(parent), requests_(requests) {
    auto* notifier =
        new QSocketNotifier(static_cast<qintptr>(requests_.handle()), QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this] {
        if (!requests_.Take())
            return;
        if (!owner_)
            requests_.EndAtOnce();
        receiver_();
    });
}

void EndRequestWatch::SetReceiver(QObject& owner, std::function<void()> receiver) {
    owner_ = &owner;
    receiver_ = std::move(receiver);
}

}  // namespace cartivo::ui
