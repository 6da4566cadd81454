// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/end_request_watch.h"

#include <utility>

#include "ui/host_handle_watch.h"

namespace cartivo::ui {

// Waits on the host's handle, takes the pending request, and ends the program or calls the
// receiver.
EndRequestWatch::EndRequestWatch(host::EndRequests& requests, QObject* parent)
    : QObject(parent), requests_(requests) {
    auto* watch = new HostHandleWatch(requests_.handle(), this);
    connect(watch, &HostHandleWatch::ready, this, [this] {
        if (!requests_.Take())
            return;
        // A QPointer reads as null both before SetReceiver and after the owner is destroyed.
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
