// SPDX-License-Identifier: GPL-3.0-or-later
#include "launch/command_line.h"

#include <variant>

#include "launch/options.h"

namespace cartivo::launch {

namespace {

// The check boxes' flags that stand at this place, in the settings file's order.
std::string CheckFlags(const LaunchSettings& settings, FlagPlace place) {
    std::string flags;
    for (const Option& option : kOptions) {
        const auto* check = std::get_if<CheckOption>(&option.kind);
        if (check && check->flag && check->flag->place == place &&
            settings.checks[check->box] == check->flag->standsWhenTicked) {
            flags += check->flag->text;
        }
    }
    return flags;
}

}  // namespace

std::string LanguageFlag(const std::string& language) {
    if (language.starts_with('2'))
        return " -japan";
    if (language.starts_with('3'))
        return " -europe";
    return {};  // "1", empty, and any entry the emulator would not understand
}

std::string BuildCommandLine(const std::string& program, const std::string& imagePath,
                             const LaunchSettings& settings) {
    std::string line = program;
    line += CheckFlags(settings, FlagPlace::BeforeLanguage);
    line += LanguageFlag(settings.language);
    line += " -frame " + FrameDigits(settings.frames);
    line += CheckFlags(settings, FlagPlace::AfterFrames);
    line += " ";
    line += imagePath;
    return line;
}

}  // namespace cartivo::launch
