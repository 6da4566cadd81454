// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

namespace cartivo::test {

// How the emulator was started, as a launch test on either host sees it.
struct EmulatorRun {
    std::string name;  // the program word it was started by
    std::vector<std::string> arguments;
    bool inItsFolder = false;  // started with its own folder as the working folder
};

}  // namespace cartivo::test
