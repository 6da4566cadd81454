// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace cartivo::test {

// A request to end that the platform's desktop sends a program besides its window's close:
// a signal on Linux, a console event on Windows.
struct EndAsk {
    std::string name;
    int code;
};

// The platform's requests to end, as the host holds them back for the event loop.
std::vector<EndAsk> EndAsks();

// Sends the request to this process, to the calling thread where the platform aims it at one
// (a signal, which the host holds back on the thread that made its watch); gives why it could
// not be sent, or nothing.
std::optional<std::string> Send(const EndAsk& ask);

}  // namespace cartivo::test
