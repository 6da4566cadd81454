// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace cartivo::launch {

// The option values kept between runs; while the launcher runs they live in the window.
struct LaunchSettings {
    std::string emulatorPath = "C:\\SEGA\\GENESIS\\GENEM.EXE";
    std::string language = "1 - USA text in game";
    int frames = 2;
    int noSound = 0;
    int z80On = 0;
    float windowTop = 100.0f;  // twips, kept as read so an unmoved window writes them back
    float windowLeft = 100.0f;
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
