// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace cartivo::host {

// Texts about programs that failed after they were started, kept from the thread that sees
// them end until the thread of the windows shows them. Only the latest few are kept: a
// program failing again and again must not fill memory while nobody looks.
class EndReports {
public:
    static constexpr std::size_t kKept = 8;

    void Add(std::string text) {
        std::lock_guard lock(mutex_);
        texts_.push_back(std::move(text));
        if (texts_.size() > kKept)
            texts_.pop_front();
        // Under the lock, so that one who sets another notice knows this one is over.
        if (notice_)
            notice_();
    }

    // Called by Add each time, under the lock: it must not call back into this object.
    void SetNotice(std::function<void()> notice) {
        std::lock_guard lock(mutex_);
        notice_ = std::move(notice);
    }

    // The texts added since the last call, oldest first.
    std::vector<std::string> Take() {
        std::lock_guard lock(mutex_);
        std::vector<std::string> taken(std::make_move_iterator(texts_.begin()),
                                       std::make_move_iterator(texts_.end()));
        texts_.clear();
        return taken;
    }

private:
    std::mutex mutex_;
    std::deque<std::string> texts_;
    std::function<void()> notice_;
};

}  // namespace cartivo::host
