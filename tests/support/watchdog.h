// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace cartivo::test {

// Ends the test program with a word on what hangs when the step it guards has not ended
// within the limit, far beyond what the step needs: a step that waits for ever fails the
// test instead of holding it until the test runner's time-out.
class Watchdog {
public:
    Watchdog(std::string step, std::chrono::seconds limit)
        : step_(std::move(step)), thread_([this, limit] { Watch(limit); }) {}
    ~Watchdog() {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            ended_ = true;
        }
        endedChanged_.notify_all();
        thread_.join();
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    void Watch(std::chrono::seconds limit) {
        std::unique_lock<std::mutex> lock(mutex_);
        if (!endedChanged_.wait_for(lock, limit, [this] { return ended_; })) {
            std::fprintf(stderr, "FAIL: %s has not ended after %lld seconds: it hangs\n",
                         step_.c_str(), static_cast<long long>(limit.count()));
            std::_Exit(1);
        }
    }

    std::string step_;
    std::mutex mutex_;
    std::condition_variable endedChanged_;
    bool ended_ = false;
    std::thread thread_;  // last: it starts once the rest is made
};

}  // namespace cartivo::test
