// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/program_arguments.h"

#include <cstdlib>

namespace cartivo::host {

// Collects the arguments as separate strings and adds the whole command line when
// CARTIVO_COMMAND_LINE is set, even to an empty value.
ProgramArguments ReadProgramArguments(int argc, char** argv) {
    ProgramArguments arguments{std::nullopt, std::vector<std::string>(argv, argv + argc)};
    if (const char* line = std::getenv("CARTIVO_COMMAND_LINE"))
        arguments.wholeLine = line;
    return arguments;
}

}  // namespace cartivo::host
