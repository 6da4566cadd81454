// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace cartivo::host {

// One end of a connection between two starts of Cartivo of one user on one machine. Nothing
// here waits longer than it is told to.
class ChannelEnd {
public:
    explicit ChannelEnd(std::intptr_t handle) noexcept : handle_(handle) {}
    ~ChannelEnd();
    // The moved-from end takes this one's old connection, and closes it as it goes.
    ChannelEnd(ChannelEnd&& other) noexcept { std::swap(handle_, other.handle_); }
    ChannelEnd& operator=(ChannelEnd&& other) noexcept {
        std::swap(handle_, other.handle_);
        return *this;
    }
    ChannelEnd(const ChannelEnd&) = delete;
    ChannelEnd& operator=(const ChannelEnd&) = delete;

    // For an event loop to watch (a descriptor on Linux, an event on Windows): ready when
    // bytes come or the other end closes.
    std::intptr_t handle() const;

    // Appends what has come, up to atMost bytes, without waiting: a sender that never stops
    // cannot keep the reader here. False once the other end has closed (or the connection
    // broke) and nothing more will come.
    bool ReadAvailable(std::string& into, std::size_t atMost);
    // Whether something came to read, or the other end closed, within the limit.
    bool WaitReadable(std::chrono::milliseconds limit) const;
    // False when the other end is gone or takes nothing for longer than the limit.
    bool WriteAll(std::string_view bytes, std::chrono::milliseconds limit);

private:
    std::intptr_t handle_ = -1;  // the host's own: a descriptor, or the connection's state
};

// Where the first start listens for later ones, for its own user alone: a connection from
// anybody else is closed unread.
class ChannelListener {
public:
    // Replaces whatever a start that ended left at the path: the caller holds the lock that
    // makes it the only one listening there. Throws HostError naming the path.
    explicit ChannelListener(const std::string& path);
    // Stops listening and removes the path, so a later first start finds nothing stale.
    ~ChannelListener();
    ChannelListener(const ChannelListener&) = delete;
    ChannelListener& operator=(const ChannelListener&) = delete;

    // For an event loop to watch, as ChannelEnd's: ready when a connection waits.
    std::intptr_t handle() const;
    // A connection that waits; nothing when none does, or when none can be taken now.
    std::optional<ChannelEnd> Accept();
    // Whether the last Accept found the process or the machine out of descriptors (or of
    // memory). The connections that wait then keep the listener readable: a caller that
    // watches it looks away for a while rather than asking again at once.
    bool atLimit() const { return atLimit_; }

private:
    std::string path_;
    std::intptr_t handle_;  // the host's own, as ChannelEnd's
    bool atLimit_ = false;
};

// The longest path, in bytes, that a listener can be reached by: the name of a local socket
// holds no more.
std::size_t LongestChannelPath();

// Whether the folder is the user's alone, fit to hold a listener and its lock: a folder (not
// a link to one) that the user owns and that nobody else may enter. On Windows the system's
// own accounts, which may enter any folder, may also own it and be let in.
bool IsPrivateFolder(const std::string& path);

// A connection to whoever listens at the path; nothing when nobody does (yet), or the
// listener takes no connection within the limit.
std::optional<ChannelEnd> ConnectToChannel(const std::string& path,
                                           std::chrono::milliseconds limit);

}  // namespace cartivo::host
