// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/end_requests.h"

#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "host/linux/native_error.h"
#include "host/posix/unique_fd.h"

namespace cartivo::host {

namespace {

// SIGTERM, and SIGHUP unless the one who started the program asked for it to be ignored.
sigset_t RequestSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    struct sigaction hangUp {};
    if (sigaction(SIGHUP, nullptr, &hangUp) != 0 || hangUp.sa_handler != SIG_IGN)
        sigaddset(&signals, SIGHUP);
    return signals;
}

}  // namespace

EndRequests::EndRequests() {
    // Held back rather than caught: a descriptor delivers them, with no handler that could
    // interrupt the program anywhere. Program start gives every child a mask of its own.
    const sigset_t signals = RequestSignals();
    sigset_t before;
    pthread_sigmask(SIG_BLOCK, &signals, &before);
    const int fd = ::signalfd(-1, &signals, SFD_NONBLOCK | SFD_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
        ThrowFromErrno(error, "Cannot watch for", "the session's end");
    }
    handle_ = fd;
}

EndRequests::~EndRequests() {
    // The signals stay held: one that comes now, as the program ends anyway, must not kill it
    // short of its exit status.
    UniqueFd closing(static_cast<int>(handle_));
}

bool EndRequests::Take() {
    bool taken = false;
    signalfd_siginfo request{};
    while (::read(static_cast<int>(handle_), &request, sizeof request) ==
           static_cast<ssize_t>(sizeof request)) {
        taken = true;
        lastTaken_ = static_cast<int>(request.ssi_signo);
    }
    return taken;
}

void EndRequests::EndAtOnce() const {
    // The signal again, let through on this thread to its default action, which ends the
    // process with the status that its sender expects.
    const int signalNumber = lastTaken_ != 0 ? lastTaken_ : SIGTERM;
    sigset_t request;
    sigemptyset(&request);
    sigaddset(&request, signalNumber);
    ::signal(signalNumber, SIG_DFL);
    pthread_sigmask(SIG_UNBLOCK, &request, nullptr);
    ::raise(signalNumber);
    std::_Exit(128 + signalNumber);
}

}  // namespace cartivo::host
