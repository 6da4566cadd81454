// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/program_arguments.h"

namespace cartivo::host {

// The words main was given, as the C++ runtime gives them everywhere.
ProgramArguments ReadProgramArguments(int argc, char** argv) {
    return {std::nullopt, std::vector<std::string>(argv, argv + argc)};
}

}  // namespace cartivo::host
