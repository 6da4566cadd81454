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

}  // namespace cartivo::launch
