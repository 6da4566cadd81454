// SPDX-License-Identifier: GPL-3.0-or-later
// On Windows the requests to end are the console's: Ctrl+C and Ctrl+Break, the console window
// closed, the user logging off and the system shutting down. A handler of the system's own
// thread holds each back on an event that an event loop watches.
#include "host/end_requests.h"

#include <atomic>
#include <cstdlib>

#include "host/windows/native_error.h"
#include "host/windows/windows_api.h"

namespace cartivo::host {

namespace {

// The system calls the handler with the request alone, no context: what it hands on has to
// be reached without one. The process has one set of requests, as it has one console.
struct Held {
    std::atomic<HANDLE> event{nullptr};
    std::atomic<DWORD> last{0};
    std::atomic<bool> waiting{false};
};

Held& HeldRequests() {
    static Held held;
    return held;
}

BOOL WINAPI HoldRequest(DWORD request) {
    Held& held = HeldRequests();
    held.last = request;
    held.waiting = true;
    if (const HANDLE event = held.event.load())
        ::SetEvent(event);
    // The system ends the process once the handler returns from a closed window, a log-off or
    // a shutdown: it waits here while the event loop quits as its user would, and the
    // program's exit ends this thread with the rest.
    if (request == CTRL_CLOSE_EVENT || request == CTRL_LOGOFF_EVENT ||
        request == CTRL_SHUTDOWN_EVENT) {
        ::Sleep(INFINITE);
    }
    return TRUE;
}

}  // namespace

EndRequests::EndRequests() {
    const HANDLE event = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!event)
        ThrowFromLastError("Cannot watch for", "the session's end");
    HeldRequests().event = event;
    if (!::SetConsoleCtrlHandler(HoldRequest, TRUE)) {
        const DWORD error = ::GetLastError();
        HeldRequests().event = nullptr;
        ::CloseHandle(event);
        ThrowFromWindowsError(error, "Cannot watch for", "the session's end");
    }
    handle_ = reinterpret_cast<std::intptr_t>(event);
}

EndRequests::~EndRequests() {
    // The requests stay held: one that comes now, as the program ends anyway, must not end it
    // short of its exit status. The event stays with them.
}

bool EndRequests::Take() {
    Held& held = HeldRequests();
    ::ResetEvent(reinterpret_cast<HANDLE>(handle_));
    const bool taken = held.waiting.exchange(false);
    if (taken)
        lastTaken_ = static_cast<int>(held.last.load());
    return taken;
}

void EndRequests::EndAtOnce() const {
    // As the system ends a console program that does not handle the request.
    ::ExitProcess(static_cast<UINT>(STATUS_CONTROL_C_EXIT));
}

}  // namespace cartivo::host
