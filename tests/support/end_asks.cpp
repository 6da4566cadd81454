// SPDX-License-Identifier: GPL-3.0-or-later
#include <signal.h>

#include "tests/support/end_asks.h"

namespace cartivo::test {

// Lists the two signals that ask a program to end, and raises a chosen one on the calling thread.
std::vector<EndAsk> EndAsks() {
    return {{"SIGTERM", SIGTERM}, {"SIGHUP, the session's end", SIGHUP}};
}

std::optional<std::string> Send(const EndAsk& ask) {
    if (::raise(ask.code) != 0)
        return "Cannot raise " + ask.name;
    return std::nullopt;
}

}  // namespace cartivo::test
