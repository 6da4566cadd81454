// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "launch/launch_settings.h"
#include "launch/options.h"

namespace cartivo::launch {

inline constexpr const char* kSettingsFileName = "Cartivo.ini";
inline constexpr const char* kSettingsHeader = "[Genesis Cartivo for Windows 95 V1.3] by R.DORVANE";

// Lines a settings file holds, the header and a line per option; any after them are never read.
inline constexpr std::size_t kSettingsLineCount = 1 + kOptions.size();

// The lines of a new settings file.
std::vector<std::string> DefaultSettingsLines();

// The lines that quitting writes.
std::vector<std::string> FormatSettings(const LaunchSettings& settings);

// Line 1 is skipped whatever it holds; lines past the last option's are ignored. A missing line
// keeps its default, and a frame setting is brought within the scroll bar's range.
LaunchSettings ParseSettings(const std::vector<std::string>& lines);

// "0" clears a check box; every other line ticks it.
bool CheckStateFromLine(const std::string& line);
std::string CheckStateLine(bool ticked);

}  // namespace cartivo::launch
