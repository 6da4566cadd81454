// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/program_arguments.h"

#include <utility>

#include "host/command_line.h"
#include "host/windows/wide_text.h"
#include "host/windows/windows_api.h"

namespace cartivo::host {

// Windows splits no command line for a program: the C runtime's split is SplitCommandLine's.
ProgramArguments ReadProgramArguments(int /*argc*/, char** /*argv*/) {
    std::string line = WideToUtf8(::GetCommandLineW());
    std::vector<std::string> words = SplitCommandLine(line);
    return {std::move(line), std::move(words)};
}

}  // namespace cartivo::host
