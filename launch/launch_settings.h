// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace cartivo::launch {

// The option values kept between runs; while the launcher runs they live in the window. Their
// defaults are the settings file's, where a missing line stands for its default.
struct LaunchSettings {
    std::string emulatorPath;
    std::string language;
    int frames = 0;
    int noSound = 0;
    int z80On = 0;
    float windowTop = 0.0f;  // twips, kept as read so an unmoved window writes them back
    float windowLeft = 0.0f;
    int zipSupport = 0;
    int fakeZ80 = 0;
    int joypad = 0;
};

inline constexpr int kMinimumFrames = 1;
inline constexpr int kMaximumFrames = 256;

// The frame setting's digits, with no blank before them: 2 gives "2".
std::string FrameDigits(int frames);

// Whether a cartridge path names a ZIP archive: its last three characters, upper-cased, are
// "ZIP". No dot is needed before them.
bool EndsInZip(const std::string& imagePath);

}  // namespace cartivo::launch
