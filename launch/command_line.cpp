// SPDX-License-Identifier: GPL-3.0-or-later
#include "launch/command_line.h"

namespace cartivo::launch {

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
    if (settings.noSound == 1)
        line += " -nosound";
    line += LanguageFlag(settings.language);
    line += " -frame " + FrameDigits(settings.frames);
    if (settings.z80On == 1)
        line += " -z80";
    if (settings.fakeZ80 == 1)
        line += " -fakedz80";
    if (settings.joypad != 1)
        line += " -nojoy";
    line += " ";
    line += imagePath;
    return line;
}

}  // namespace cartivo::launch
