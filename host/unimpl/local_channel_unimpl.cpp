// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/local_channel.h"
#include "host/unimpl/no_host.h"

namespace cartivo::host {

ChannelEnd::~ChannelEnd() = default;

std::intptr_t ChannelEnd::handle() const {
    return handle_;
}

bool ChannelEnd::ReadAvailable(std::string&, std::size_t) {
    ThrowNoHost("Cannot read from a connection");
}

bool ChannelEnd::WaitReadable(std::chrono::milliseconds) const {
    ThrowNoHost("Cannot wait on a connection");
}

bool ChannelEnd::WriteAll(std::string_view, std::chrono::milliseconds) {
    ThrowNoHost("Cannot write to a connection");
}

ChannelListener::ChannelListener(const std::string& path) : path_(path), handle_(-1) {
    ThrowNoHost("Cannot listen on " + path);
}

ChannelListener::~ChannelListener() = default;

std::intptr_t ChannelListener::handle() const {
    return handle_;
}

std::optional<ChannelEnd> ChannelListener::Accept() {
    ThrowNoHost("Cannot take a connection on " + path_);
}

std::size_t LongestChannelPath() {
    ThrowNoHost("Cannot tell the longest path of a listener");
}

bool IsPrivateFolder(const std::string& path) {
    ThrowNoHost("Cannot tell whether " + path + " is a private folder");
}

std::optional<ChannelEnd> ConnectToChannel(const std::string& path, std::chrono::milliseconds) {
    ThrowNoHost("Cannot connect to " + path);
}

}  // namespace cartivo::host
