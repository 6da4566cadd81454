// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <signal.h>

namespace cartivo::host {

// Holds back a request to stop (SIGTERM, SIGINT) from the moment it is made, so that a
// program can stop at a good moment instead of wherever the signal finds it. The requests
// stay held for the rest of the process.
class StopSignals {
public:
    StopSignals() {
        sigemptyset(&signals_);
        sigaddset(&signals_, SIGTERM);
        sigaddset(&signals_, SIGINT);
        sigprocmask(SIG_BLOCK, &signals_, nullptr);
    }

    // Whether a stop was asked for since.
    bool Requested() const {
        sigset_t pending;
        sigpending(&pending);
        return sigismember(&pending, SIGTERM) == 1 || sigismember(&pending, SIGINT) == 1;
    }

private:
    sigset_t signals_;
};

}  // namespace cartivo::host
