// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <string>
#include <thread>

#include "host/windows/unique_handle.h"
#include "host/windows/windows_host.h"

namespace cartivo::host {

// A started program as the Windows host keeps it.
struct WindowsHost::Task {
    UniqueHandle process;
    TaskFollowUp followUp = TaskFollowUp::Detached;
    // Reads the captured error output until the program's end closes the pipe; the output
    // is shared with it, so that a reader left behind by the host's end writes nowhere freed.
    std::thread errorReader;
    std::shared_ptr<std::string> errorOutput = std::make_shared<std::string>();
};

}  // namespace cartivo::host
