// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace cartivo::test {

// How a stand-in program of the tests recorded its start in its own folder: on Linux the
// launch tests' emulator_stand_in, on Windows the host tests' program_stand_in.
struct StandInStart {
    std::string startedAs;  // the program word it was started by
    std::vector<std::string> arguments;
    std::string workingFolder;
};

// The start recorded in the folder, waited for a few seconds; nothing when none came.
std::optional<StandInStart> AwaitStandInStart(const std::filesystem::path& folder);

// Whether a start is recorded in the folder, without waiting.
bool StandInStarted(const std::filesystem::path& folder);

// Removes the folder's record, so that a later start is seen anew.
void ForgetStandInStart(const std::filesystem::path& folder);

}  // namespace cartivo::test
