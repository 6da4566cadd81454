// SPDX-License-Identifier: GPL-3.0-or-later
// The other start in the Windows channel tests, a process of its own:
//   channel_peer listen PATH    listens, prints "listening", answers one message with "k" and
//                               the message, then ends
//   channel_peer hold PATH      listens, prints "listening", and waits to be ended
//   channel_peer send PATH TEXT connects, sends the text, prints the answer
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <thread>

#include "host/host_error.h"
#include "host/local_channel.h"

namespace {

using namespace std::chrono_literals;
using cartivo::host::ChannelEnd;
using cartivo::host::ChannelListener;

// Everything until the other end closes, within the limit.
std::string ReadToEnd(ChannelEnd& end) {
    std::string received;
    while (end.WaitReadable(10s) && end.ReadAvailable(received, 1 << 20)) {
    }
    return received;
}

int Listen(const std::string& path, bool answer) {
    ChannelListener listener(path);
    std::cout << "listening" << std::endl;
    if (!answer) {
        std::this_thread::sleep_for(600s);
        return 0;
    }
    for (int i = 0; i < 2000; ++i) {
        if (std::optional<ChannelEnd> end = listener.Accept()) {
            std::string message;
            while (message.find('\n') == std::string::npos && end->WaitReadable(10s) &&
                   end->ReadAvailable(message, 1 << 20)) {
            }
            return end->WriteAll("k" + message, 10s) ? 0 : 4;
        }
        std::this_thread::sleep_for(10ms);
    }
    return 3;
}

int Send(const std::string& path, const std::string& text) {
    std::optional<ChannelEnd> end = cartivo::host::ConnectToChannel(path, 5s);
    if (!end)
        return 3;
    if (!end->WriteAll(text + "\n", 5s))
        return 4;
    std::cout << ReadToEnd(*end) << std::flush;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 2 ? argv[1] : "";
    try {
        if (mode == "listen" || mode == "hold")
            return Listen(argv[2], mode == "listen");
        if (mode == "send" && argc > 3)
            return Send(argv[2], argv[3]);
    } catch (const cartivo::host::HostError& error) {
        std::cout << error.what() << std::endl;
        return 5;
    }
    std::cerr << "usage: channel_peer listen|hold PATH | send PATH TEXT\n";
    return 2;
}
