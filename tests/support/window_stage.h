// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/temp_prefix.h"

namespace cartivo::test {

// What the window tests stage on this platform's host, and what its host cannot be shown.

// A native emulator at the path that writes down the arguments it was started with.
void StageArgumentRecorder(const std::filesystem::path& emulator);
// The arguments that the emulator in the folder was started with, each ending in a line
// break; nothing while no start is recorded there.
std::optional<std::string> RecordedArguments(const std::filesystem::path& folder);

// The letter mapped to a folder that is not there, a drive that is not ready.
std::filesystem::path AddUnpluggedDrive(TempPrefix& prefix, char letter);

// Why a drive cannot be made, unlinked or unplugged while the test runs; nothing where it can.
std::optional<std::string> WhyNoDriveChangesWhileRunning();
// Why a file name cannot hold bytes that are not UTF-8; nothing where it can.
std::optional<std::string> WhyNoNameHoldsOtherBytes();
// Makes the emulator at the path a DOS program whose DOSBox fails after its start, DOSBox
// drawing on no display, for the rest of the test program; the words that the failure's
// message holds.
std::vector<std::string> StageFailingDosBox(const TempPrefix& prefix,
                                            const std::filesystem::path& emulator);

}  // namespace cartivo::test
