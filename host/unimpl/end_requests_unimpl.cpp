// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/end_requests.h"
#include "host/unimpl/no_host.h"

namespace cartivo::host {

EndRequests::EndRequests() {
    ThrowNoHost("Cannot watch the requests that the program end");
}

EndRequests::~EndRequests() = default;

bool EndRequests::Take() {
    ThrowNoHost("Cannot take the requests that the program end");
}

void EndRequests::EndAtOnce() const {
    ThrowNoHost("Cannot end the program as requested");
}

}  // namespace cartivo::host
