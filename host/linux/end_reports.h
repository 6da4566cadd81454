// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <deque>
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
};

}  // namespace cartivo::host
