// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <thread>

namespace cartivo::ui {

// Reads the machine's font configuration on a thread of its own while Qt starts beside it.
// Reading it is the largest single part of a start, and Qt would only begin it at the first
// font it is asked for. Where the platform keeps no such configuration, or the thread cannot
// be made, Qt reads it itself when it needs it, as it always would.
class FontConfigurationRead {
public:
    FontConfigurationRead();
    // Waits for the read: its thread never outlives the start that made it.
    ~FontConfigurationRead() { Wait(); }
    FontConfigurationRead(const FontConfigurationRead&) = delete;
    FontConfigurationRead& operator=(const FontConfigurationRead&) = delete;

    // Before anything asks Qt for a font: two reads at once would each do the whole work.
    void Wait() {
        if (reader_.joinable())
            reader_.join();
    }

private:
    std::thread reader_;
};

}  // namespace cartivo::ui
