// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace cartivo::ui {

// What the command line asks for. Read before anything needs a display, so that help and
// misuse are answered on a machine without one.
struct CommandLineOptions {
    enum class Action { Start, Help, Version, Misuse };
    Action action = Action::Start;
    std::optional<std::string> image;  // native, as given
    std::string problem;               // for Misuse: what was wrong
};

// The arguments after the program's name. "--" ends the options, so that an image whose name
// begins with "-" can be given.
CommandLineOptions ParseCommandLine(const std::vector<std::string>& arguments);

std::string UsageText(const std::string& programName);
std::string VersionText();

// Exit statuses of the answered command lines.
inline constexpr int kExitMisuse = 2;

}  // namespace cartivo::ui
