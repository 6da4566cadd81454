// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace cartivo::host {

// The requests from outside that the program end, which it answers as its user's Quit: on
// Linux SIGTERM, and SIGHUP at the session's end (unless the program was started with it
// ignored). From construction on they are held back for an event loop to take, whatever the
// program is doing when they come; programs started meanwhile get them as usual. Made before
// the process starts any thread, so that no thread takes them in the old way; they stay held
// for the rest of the process. Throws HostError when the requests cannot be watched.
class EndRequests {
public:
    EndRequests();
    ~EndRequests();
    EndRequests(const EndRequests&) = delete;
    EndRequests& operator=(const EndRequests&) = delete;

    // For an event loop to watch: readable while a request waits.
    std::intptr_t handle() const { return handle_; }
    // Takes every request that waits, without waiting; whether there was one.
    bool Take();
    // Ends the program as the request last taken would have ended it unwatched, at once.
    [[noreturn]] void EndAtOnce() const;

private:
    std::intptr_t handle_ = -1;
    int lastTaken_ = 0;  // as the platform numbers its requests
};

}  // namespace cartivo::host
