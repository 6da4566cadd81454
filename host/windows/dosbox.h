// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace cartivo::host {

// DOSBox.exe as the launcher runs it: on PATH, else where DOSBox's installer puts it (the
// newest 0.74 under the 32-bit program files, then any DOSBox folder under the program
// files); nothing when there is none.
std::optional<std::wstring> FindDosBoxProgram();

// Removes the run files in `folder` whose launcher process has ended: that launcher's DOSBox
// read them at its start, or never will.
void RemoveStaleRunFiles(const std::filesystem::path& folder);

}  // namespace cartivo::host
