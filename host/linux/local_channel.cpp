// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/local_channel.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "host/linux/native_error.h"
#include "host/posix/unique_fd.h"

namespace cartivo::host {

namespace {

// Carries byte streams between processes of one user over Unix domain stream sockets. A
// ChannelListener binds a socket file and gives out a ChannelEnd for a connection whose peer has
// the same effective user id; ConnectToChannel makes the opposite end from the same path. Both
// turn the path into an address through AddressOf, so a path that is too long is refused on either
// side. While an end is being set up, a UniqueFd owns its descriptor and releases it only after
// the last step that can fail. Reads and writes on an end never block in the call itself; waiting
// is left to poll.
constexpr int kBacklog = 16;

// Nothing when the path is too long for a socket's name: a cut one would name another file.
std::optional<sockaddr_un> AddressOf(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() > LongestChannelPath())
        return std::nullopt;
    // The extra byte is the closing NUL, for which LongestChannelPath leaves room: with Linux's
    // 108-byte sun_path, 107 bytes of path still fit.
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return address;
}

using Deadline = std::chrono::steady_clock::time_point;

// Waits for the events on the descriptor until the deadline, through interruptions.
bool WaitFor(int fd, short events, Deadline end) {
    for (;;) {
        // Worked out anew in each round, so a signal does not lengthen the wait.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        pollfd watched{fd, events, 0};
        // A deadline already passed becomes a time-out of 0, which still looks once; a negative
        // one would make poll wait without end.
        const int ready =
            ::poll(&watched, 1, left.count() > 0 ? static_cast<int>(left.count()) : 0);
        // A hang-up or a socket error also counts as ready, so true promises that the next call
        // will not block, not that there is data.
        if (ready > 0)
            return true;
        if (ready == 0 || errno != EINTR)
            return false;
    }
}

bool IsFromThisUser(int fd) {
    ucred peer{};
    socklen_t size = sizeof peer;
    // The kernel supplies these credentials, not the peer; if they cannot be had, the answer is
    // no.
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::geteuid();
}

}  // namespace

std::size_t LongestChannelPath() {
    return sizeof(sockaddr_un::sun_path) - 1;  // and its NUL
}

ChannelEnd::~ChannelEnd() {
    UniqueFd closing(static_cast<int>(handle_));
}

std::intptr_t ChannelEnd::handle() const {
    return handle_;
}

bool ChannelEnd::ReadAvailable(std::string& into, std::size_t atMost) {
    char buffer[4096];
    while (atMost > 0) {
        // With atMost at 5000, the first call asks for at most 4096 bytes; if all come, the next
        // asks for 904.
        const ssize_t got = ::recv(static_cast<int>(handle_), buffer,
                                   std::min(sizeof buffer, atMost), MSG_DONTWAIT);
        if (got > 0) {
            into.append(buffer, static_cast<size_t>(got));
            atMost -= static_cast<size_t>(got);
            continue;
        }
        // The peer has closed its side. Bytes read earlier in this call are already in `into`, so
        // a caller must look there even on false.
        if (got == 0)
            return false;
        if (errno == EINTR)
            continue;
        // Nothing more is waiting for now, but the stream is still open, which counts as success.
        return errno == EAGAIN || errno == EWOULDBLOCK;
    }
    return true;
}

bool ChannelEnd::WaitReadable(std::chrono::milliseconds limit) const {
    return WaitFor(static_cast<int>(handle_), POLLIN, std::chrono::steady_clock::now() + limit);
}

bool ChannelEnd::WriteAll(std::string_view bytes, std::chrono::milliseconds limit) {
    // One deadline covers the whole text, however many pieces it is sent in.
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!bytes.empty()) {
        // MSG_NOSIGNAL: a reader that is gone is an answer, not a reason to die of SIGPIPE.
        const ssize_t sent = ::send(static_cast<int>(handle_), bytes.data(), bytes.size(),
                                    MSG_DONTWAIT | MSG_NOSIGNAL);
        if (sent >= 0) {
            bytes.remove_prefix(static_cast<size_t>(sent));
            continue;
        }
        if (errno == EINTR)
            continue;
        // The clock is checked here as well because WaitFor looks once even after the deadline; a
        // reader that kept draining slowly could otherwise stretch the write past its limit. On
        // false, part of the bytes may already have gone out.
        if ((errno != EAGAIN && errno != EWOULDBLOCK) || std::chrono::steady_clock::now() >= end ||
            !WaitFor(static_cast<int>(handle_), POLLOUT, end)) {
            return false;
        }
    }
    return true;
}

ChannelListener::ChannelListener(const std::string& path) : path_(path), handle_(-1) {
    const std::optional<sockaddr_un> address = AddressOf(path);
    if (!address)
        ThrowFromErrno(ENAMETOOLONG, "Cannot listen on", path);
    UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!fd.valid())
        ThrowFromErrno(errno, "Cannot listen on", path);
    // The socket file takes the socket's mode as it is made, so it is never open to others,
    // not even for the moment before a chmod.
    if (::fchmod(fd.get(), S_IRUSR | S_IWUSR) != 0)
        ThrowFromErrno(errno, "Cannot listen on", path);
    // bind refuses a name that exists, so a socket file left over from earlier has to go first;
    // ENOENT is the case with nothing to remove.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        ThrowFromErrno(errno, "Cannot replace", path);
    if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0)
        ThrowFromErrno(errno, "Cannot listen on", path);
    if (::listen(fd.get(), kBacklog) != 0) {
        // Saved first, because unlink may overwrite errno.
        const int error = errno;
        ::unlink(path.c_str());
        ThrowFromErrno(error, "Cannot listen on", path);
    }
    handle_ = fd.Release();
}

ChannelListener::~ChannelListener() {
    UniqueFd closing(static_cast<int>(handle_));
    ::unlink(path_.c_str());
}

std::intptr_t ChannelListener::handle() const {
    return handle_;
}

std::optional<ChannelEnd> ChannelListener::Accept() {
    for (;;) {
        UniqueFd fd(::accept4(static_cast<int>(handle_), nullptr, nullptr, SOCK_CLOEXEC));
        // Set anew on each try, so that after an empty result the caller can tell a shortage of
        // descriptors or memory from a queue with nobody in it.
        atLimit_ = !fd.valid() &&
                   (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM);
        if (!fd.valid()) {
            // A signal, or a peer that gave up before it was accepted, says nothing about the next
            // one in the queue.
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return std::nullopt;
        }
        // Another user's connection is closed as `fd` leaves scope, and the loop goes on to the
        // next.
        if (IsFromThisUser(fd.get()))
            return ChannelEnd(fd.Release());
    }
}

bool IsPrivateFolder(const std::string& path) {
    struct stat status {};
    // lstat turns down a link even when it leads to a fitting folder. The mode must be exactly
    // 0700: the mask keeps the set-id and sticky bits, so 02700 fails too.
    return ::lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode) &&
           status.st_uid == ::geteuid() && (status.st_mode & 07777) == S_IRWXU;
}

std::optional<ChannelEnd> ConnectToChannel(const std::string& path,
                                           std::chrono::milliseconds limit) {
    const std::optional<sockaddr_un> address = AddressOf(path);
    if (!address)
        return std::nullopt;
    UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd.valid())
        return std::nullopt;
    // A listener whose queue is full keeps a connect waiting; the send time-out bounds that.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(limit);
    // Split because the microseconds must stay below one million: 2500 ms becomes 2 s and 500000
    // us.
    timeval timeout{
        static_cast<time_t>(seconds.count()),
        static_cast<suseconds_t>(
            std::chrono::duration_cast<std::chrono::microseconds>(limit - seconds).count())};
    if (::setsockopt(fd.get(), SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout) != 0)
        return std::nullopt;
    int connected;
    do {
        connected =
            ::connect(fd.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address);
    } while (connected != 0 && errno == EINTR);
    // Interrupted, the connection goes on by itself: the next try finds it made.
    if (connected != 0 && errno != EISCONN)
        return std::nullopt;
    return ChannelEnd(fd.Release());
}

}  // namespace cartivo::host
