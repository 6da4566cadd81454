// SPDX-License-Identifier: GPL-3.0-or-later
// The channel on a named pipe: the caller's path, which names a file in the user's own folder,
// is only the key that PipeNameOf makes the pipe's name from. The listener's pipe lets the
// user alone in, and each end looks at who runs the process on the other.
#include "host/local_channel.h"

#include "host/windows/windows_api.h"

#include <sddl.h>

#include <algorithm>
#include <memory>

#include "host/host_error.h"
#include "host/windows/native_error.h"
#include "host/windows/pipe_name.h"
#include "host/windows/unique_handle.h"
#include "host/windows/user_security.h"
#include "host/windows/wide_text.h"

namespace cartivo::host {

namespace {

using Deadline = std::chrono::steady_clock::time_point;

constexpr DWORD kPipeBuffer = 64 * 1024;
constexpr DWORD kReadAhead = 4096;

DWORD MillisecondsUntil(Deadline end) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          end - std::chrono::steady_clock::now())
                          .count();
    return left > 0 ? static_cast<DWORD>(std::min<long long>(left, INFINITE - 1)) : 0;
}

UniqueHandle MakeEvent() {
    return UniqueHandle(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
}

// Whether the process at the other end of the pipe runs as this user.
bool OtherEndIsUser(HANDLE pipe, bool otherIsClient, const Sid& user) {
    ULONG processId = 0;
    const BOOL known = otherIsClient ? ::GetNamedPipeClientProcessId(pipe, &processId)
                                     : ::GetNamedPipeServerProcessId(pipe, &processId);
    if (!known)
        return false;
    const std::optional<Sid> other = UserOfProcess(processId);
    return other && *other == user;
}

// One end of a connected pipe. A read is kept under way whenever nothing waits to be taken,
// so that the event tells a watcher when bytes come or the other end goes.
struct PipeEnd {
    explicit PipeEnd(UniqueHandle connected) : pipe(std::move(connected)), readEvent(MakeEvent()) {
        reading.hEvent = readEvent.get();
    }
    ~PipeEnd() {
        if (readPending) {
            // The system writes into the buffer until the read is over: wait for its end.
            DWORD count = 0;
            ::CancelIoEx(pipe.get(), &reading);
            ::GetOverlappedResult(pipe.get(), &reading, &count, TRUE);
        }
    }
    PipeEnd(const PipeEnd&) = delete;
    PipeEnd& operator=(const PipeEnd&) = delete;

    // Takes the result of the read under way, if it is over.
    void Collect() {
        if (!readPending || !HasOverlappedIoCompleted(&reading))
            return;
        readPending = false;
        DWORD count = 0;
        if (::GetOverlappedResult(pipe.get(), &reading, &count, FALSE))
            arrived.append(buffer, count);
        else
            ended = true;
    }

    // Reads what the pipe holds, up to one buffer ahead, and leaves a read under way when it
    // holds nothing more; then sets the event while something waits to be taken.
    void Settle() {
        for (;;) {
            Collect();
            while (!ended && !readPending && arrived.size() < kReadAhead) {
                reading.Internal = 0;
                reading.InternalHigh = 0;
                if (::ReadFile(pipe.get(), buffer, sizeof buffer, nullptr, &reading)) {
                    DWORD count = 0;
                    if (::GetOverlappedResult(pipe.get(), &reading, &count, FALSE))
                        arrived.append(buffer, count);
                    else
                        ended = true;
                } else if (::GetLastError() == ERROR_IO_PENDING) {
                    readPending = true;
                } else {
                    ended = true;  // broken: the other end has closed
                }
            }
            if (!arrived.empty() || ended) {
                ::SetEvent(readEvent.get());
                return;
            }
            // Reset before looking once more, so that a read that ends meanwhile is not missed.
            ::ResetEvent(readEvent.get());
            if (!HasOverlappedIoCompleted(&reading))
                return;
        }
    }

    UniqueHandle pipe;
    UniqueHandle readEvent;
    OVERLAPPED reading{};
    bool readPending = false;
    bool ended = false;
    std::string arrived;  // read, not yet taken
    char buffer[kReadAhead];
};

PipeEnd& EndOf(std::intptr_t handle) {
    return *reinterpret_cast<PipeEnd*>(handle);
}

std::intptr_t HandleOf(std::unique_ptr<PipeEnd> end) {
    return reinterpret_cast<std::intptr_t>(end.release());
}

// The listener: one instance of the pipe waits for a connection at a time; a later start that
// finds it taken waits for the next, within its limit.
struct PipeListener {
    PipeListener(const std::string& path, Sid owner, std::wstring pipeName)
        : user(std::move(owner)), name(std::move(pipeName)), connectEvent(MakeEvent()) {
        // Granted to the user alone, and protected: no entry is inherited into it.
        const std::wstring descriptor =
            Utf8ToWide("O:" + user.Text() + "D:P(A;;GA;;;" + user.Text() + ")");
        PSECURITY_DESCRIPTOR made = nullptr;
        if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(
                descriptor.c_str(), SDDL_REVISION_1, &made, nullptr))
            ThrowFromLastError("Cannot listen on", path);
        security.reset(made);
        if (!connectEvent.valid())
            ThrowFromLastError("Cannot listen on", path);
        // Windows refuses a first instance of a name that is taken; Wine makes one all the
        // same, so the name is looked at first.
        const bool taken =
            ::WaitNamedPipeW(name.c_str(), 1) || ::GetLastError() != ERROR_FILE_NOT_FOUND;
        const DWORD error = taken ? ERROR_ACCESS_DENIED : MakeInstance(true);
        if (error == ERROR_ACCESS_DENIED || error == ERROR_PIPE_BUSY) {
            throw HostError(HostErrorNumber::PathFileAccessError,
                            "Cannot listen on " + path + ": another program listens at its name " +
                                WideToUtf8(name));
        }
        if (error != ERROR_SUCCESS)
            ThrowFromWindowsError(error, "Cannot listen on", path);
    }
    ~PipeListener() { Drop(); }
    PipeListener(const PipeListener&) = delete;
    PipeListener& operator=(const PipeListener&) = delete;

    // A new instance that waits for a connection; the error when none can be made.
    DWORD MakeInstance(bool first) {
        SECURITY_ATTRIBUTES attributes{sizeof attributes, security.get(), FALSE};
        // Nobody else may have made the first instance: the name must be this listener's.
        const DWORD openMode =
            PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | (first ? FILE_FLAG_FIRST_PIPE_INSTANCE : 0);
        UniqueHandle made(::CreateNamedPipeW(
            name.c_str(), openMode,
            PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS,
            PIPE_UNLIMITED_INSTANCES, kPipeBuffer, kPipeBuffer, 0, &attributes));
        if (!made.valid())
            return ::GetLastError();
        connecting = OVERLAPPED{};
        connecting.hEvent = connectEvent.get();
        ::ResetEvent(connectEvent.get());
        if (::ConnectNamedPipe(made.get(), &connecting)) {
            connectedAtOnce = true;
        } else {
            const DWORD error = ::GetLastError();
            connectedAtOnce = error == ERROR_PIPE_CONNECTED;
            waiting = error == ERROR_IO_PENDING;
            // ERROR_NO_DATA: one came and went already; Accept closes the instance.
            if (!connectedAtOnce && !waiting && error != ERROR_NO_DATA)
                return error;
        }
        instance = std::move(made);
        if (!waiting)
            ::SetEvent(connectEvent.get());
        return ERROR_SUCCESS;
    }

    // Stops the instance's wait, and waits for the system to be done with it.
    void Drop() {
        if (waiting) {
            DWORD count = 0;
            ::CancelIoEx(instance.get(), &connecting);
            ::GetOverlappedResult(instance.get(), &connecting, &count, TRUE);
            waiting = false;
        }
        instance = UniqueHandle();
        connectedAtOnce = false;
    }

    Sid user;
    std::wstring name;
    std::unique_ptr<void, LocalFreeing> security;
    UniqueHandle instance;  // none after it could not be made
    UniqueHandle connectEvent;
    OVERLAPPED connecting{};
    bool waiting = false;
    bool connectedAtOnce = false;
};

PipeListener& ListenerOf(std::intptr_t handle) {
    return *reinterpret_cast<PipeListener*>(handle);
}

bool IsOutOfResources(DWORD error) {
    return error == ERROR_NO_SYSTEM_RESOURCES || error == ERROR_NOT_ENOUGH_MEMORY ||
           error == ERROR_OUTOFMEMORY || error == ERROR_TOO_MANY_OPEN_FILES ||
           error == ERROR_NOT_ENOUGH_QUOTA;
}

}  // namespace

std::size_t LongestChannelPath() {
    return kLongestChannelPath;
}

ChannelEnd::~ChannelEnd() {
    if (handle_ != -1)
        std::unique_ptr<PipeEnd> closing(&EndOf(handle_));
}

std::intptr_t ChannelEnd::handle() const {
    return handle_ == -1 ? -1 : reinterpret_cast<std::intptr_t>(EndOf(handle_).readEvent.get());
}

bool ChannelEnd::ReadAvailable(std::string& into, std::size_t atMost) {
    PipeEnd& end = EndOf(handle_);
    for (;;) {
        end.Settle();
        const std::size_t taken = std::min(atMost, end.arrived.size());
        into.append(end.arrived, 0, taken);
        end.arrived.erase(0, taken);
        atMost -= taken;
        if (taken == 0 || atMost == 0)
            break;
    }
    end.Settle();
    return !(end.ended && end.arrived.empty());
}

bool ChannelEnd::WaitReadable(std::chrono::milliseconds limit) const {
    PipeEnd& end = EndOf(handle_);
    const Deadline deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        end.Settle();
        if (!end.arrived.empty() || end.ended)
            return true;
        if (::WaitForSingleObject(end.readEvent.get(), MillisecondsUntil(deadline)) !=
            WAIT_OBJECT_0)
            return false;
    }
}

bool ChannelEnd::WriteAll(std::string_view bytes, std::chrono::milliseconds limit) {
    PipeEnd& end = EndOf(handle_);
    const Deadline deadline = std::chrono::steady_clock::now() + limit;
    const UniqueHandle written = MakeEvent();
    if (!written.valid())
        return false;
    while (!bytes.empty()) {
        OVERLAPPED writing{};
        writing.hEvent = written.get();
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), kPipeBuffer));
        if (!::WriteFile(end.pipe.get(), bytes.data(), chunk, nullptr, &writing) &&
            ::GetLastError() != ERROR_IO_PENDING)
            return false;  // the other end is gone
        DWORD count = 0;
        if (::WaitForSingleObject(written.get(), MillisecondsUntil(deadline)) != WAIT_OBJECT_0) {
            // The bytes are the caller's: the write must be over before they may go.
            ::CancelIoEx(end.pipe.get(), &writing);
            ::GetOverlappedResult(end.pipe.get(), &writing, &count, TRUE);
            return false;
        }
        if (!::GetOverlappedResult(end.pipe.get(), &writing, &count, FALSE))
            return false;
        bytes.remove_prefix(count);
    }
    return true;
}

ChannelListener::ChannelListener(const std::string& path) : path_(path), handle_(-1) {
    Sid user = CurrentUser();
    std::optional<std::wstring> name = PipeNameOf(path, user);
    if (!name) {
        throw HostError(HostErrorNumber::BadFileName,
                        "Cannot listen on " + path + ": the path is longer than " +
                            std::to_string(kLongestChannelPath) + " bytes");
    }
    handle_ = reinterpret_cast<std::intptr_t>(
        std::make_unique<PipeListener>(path, std::move(user), std::move(*name)).release());
}

// The pipe goes with its last handle: nothing stays behind at the name.
ChannelListener::~ChannelListener() {
    std::unique_ptr<PipeListener> closing(&ListenerOf(handle_));
}

std::intptr_t ChannelListener::handle() const {
    return reinterpret_cast<std::intptr_t>(ListenerOf(handle_).connectEvent.get());
}

std::optional<ChannelEnd> ChannelListener::Accept() {
    PipeListener& listener = ListenerOf(handle_);
    for (;;) {
        atLimit_ = false;
        if (!listener.instance.valid()) {
            const DWORD error = listener.MakeInstance(false);
            if (error != ERROR_SUCCESS) {
                // The event stays set: a watcher that looks again later tries once more.
                atLimit_ = IsOutOfResources(error);
                ::SetEvent(listener.connectEvent.get());
                return std::nullopt;
            }
        }
        bool connected = listener.connectedAtOnce;
        if (listener.waiting) {
            if (!HasOverlappedIoCompleted(&listener.connecting))
                return std::nullopt;
            DWORD count = 0;
            connected = ::GetOverlappedResult(listener.instance.get(), &listener.connecting, &count,
                                              FALSE) != FALSE ||
                        ::GetLastError() == ERROR_PIPE_CONNECTED;
            listener.waiting = false;
        }
        UniqueHandle taken = std::move(listener.instance);
        listener.Drop();
        if (connected && OtherEndIsUser(taken.get(), true, listener.user)) {
            auto end = std::make_unique<PipeEnd>(std::move(taken));
            if (!end->readEvent.valid())
                return std::nullopt;
            const DWORD error = listener.MakeInstance(false);
            if (error != ERROR_SUCCESS) {
                ::SetEvent(listener.connectEvent.get());  // tried again at the next Accept
            }
            end->Settle();
            return ChannelEnd(HandleOf(std::move(end)));
        }
        // Anybody else's connection, or one already gone, closes here unread.
    }
}

bool IsPrivateFolder(const std::string& path) {
    const std::wstring native = Utf8ToWide(path);
    const DWORD attributes = ::GetFileAttributesW(native.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
        (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
        return false;
    DWORD error = ERROR_SUCCESS;
    const std::optional<FileSecurity> security = ReadFileSecurity(native, error);
    const Sid user = CurrentUser();
    // A profile folder may belong to the system's own accounts, who can enter any folder.
    return security && security->owner &&
           (*security->owner == user || IsSystemAccount(security->owner->get())) &&
           OthersAllowed(security->dacl, user, ~ACCESS_MASK{0}).empty();
}

std::optional<ChannelEnd> ConnectToChannel(const std::string& path,
                                           std::chrono::milliseconds limit) {
    const Deadline deadline = std::chrono::steady_clock::now() + limit;
    const Sid user = CurrentUser();
    const std::optional<std::wstring> name = PipeNameOf(path, user);
    if (!name)
        return std::nullopt;
    for (;;) {
        // Identification only: the listener may tell who connects, not act as them.
        UniqueHandle pipe(::CreateFileW(
            name->c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
            FILE_FLAG_OVERLAPPED | SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, nullptr));
        if (pipe.valid()) {
            // A listener of anybody else's must not hear what this start has to say.
            if (!OtherEndIsUser(pipe.get(), false, user))
                return std::nullopt;
            auto end = std::make_unique<PipeEnd>(std::move(pipe));
            if (!end->readEvent.valid())
                return std::nullopt;
            end->Settle();
            return ChannelEnd(HandleOf(std::move(end)));
        }
        // Every instance taken: wait for the listener to make the next, within the limit.
        if (::GetLastError() != ERROR_PIPE_BUSY)
            return std::nullopt;
        const DWORD left = MillisecondsUntil(deadline);
        if (left == 0 || !::WaitNamedPipeW(name->c_str(), left))
            return std::nullopt;
    }
}

}  // namespace cartivo::host
