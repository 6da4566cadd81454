// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/host_setup.h"
#include "host/unimpl/no_host.h"

namespace cartivo::host {

std::unique_ptr<Host> MakeHost(HostSetup) {
    ThrowNoHost("Cannot make the host");
}

}  // namespace cartivo::host
