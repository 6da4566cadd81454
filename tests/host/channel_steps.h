// SPDX-License-Identifier: GPL-3.0-or-later
// Steps of the channel tests, on every host.
#pragma once

#include <chrono>
#include <optional>
#include <thread>

#include "host/local_channel.h"

namespace cartivo::host {

// The connection the listener takes, once the other end has made it.
inline bool WaitUntilAccepted(ChannelListener& listener, std::optional<ChannelEnd>& end) {
    for (int i = 0; i < 500 && !end; ++i) {
        end = listener.Accept();
        if (!end)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return end.has_value();
}

}  // namespace cartivo::host
