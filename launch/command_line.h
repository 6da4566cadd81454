// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "launch/launch_settings.h"

namespace cartivo::launch {

inline constexpr const char* kGenemProgram = "genem.exe";
inline constexpr const char* kGenNewProgram = "gennew.exe";

// The emulator's command line: program, flags in their fixed order, one blank, the image path
// unquoted.
std::string BuildCommandLine(const std::string& program, const std::string& imagePath,
                             const LaunchSettings& settings);

// The language flag chosen by the first character of the language entry.
std::string LanguageFlag(const std::string& language);

}  // namespace cartivo::launch
