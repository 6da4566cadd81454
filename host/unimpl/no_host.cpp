// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/unimpl/no_host.h"

#include "host/host_error.h"

namespace cartivo::host {

void ThrowNoHost(const std::string& what) {
    throw HostError(HostErrorNumber::DeviceUnavailable, what + ": this platform has no host yet");
}

}  // namespace cartivo::host
