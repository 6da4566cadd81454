// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "host/windows/unique_handle.h"
#include "host/windows/windows_host.h"

namespace cartivo::host {

// What the watcher of a DOSBox run shares with the host: whether the host stopped DOSBox, and
// the end it made of DOSBox's, which the host takes once the watcher is done.
struct DosBoxWatch {
    std::atomic<bool> stopped = false;
    std::optional<TaskEnd> end;
};

// A started program as the Windows host keeps it.
struct WindowsHost::Task {
    UniqueHandle process;
    TaskFollowUp followUp = TaskFollowUp::Detached;
    // Reads the captured error output until the program's end closes the pipe; the output
    // is shared with it, so that a reader left behind by the host's end writes nowhere freed.
    std::thread errorReader;
    std::shared_ptr<std::string> errorOutput = std::make_shared<std::string>();
    // For a DOSBox run, whose errorReader also watches its end and reports how it went.
    std::shared_ptr<DosBoxWatch> dosbox;
};

}  // namespace cartivo::host
