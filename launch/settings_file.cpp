// SPDX-License-Identifier: GPL-3.0-or-later
#include "launch/settings_file.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "host/number_text.h"

namespace cartivo::launch {

using host::NumberToText;
using host::TextToNumber;

namespace {

// A position beyond single precision keeps the largest one, so it is written back as read.
float PositionFromLine(const std::string& line) {
    constexpr double kLargest = std::numeric_limits<float>::max();
    return static_cast<float>(std::clamp(TextToNumber(line), -kLargest, kLargest));
}

}  // namespace

std::vector<std::string> DefaultSettingsLines() {
    // The positions read "100" without the blank of a saved one (" 100"): the default file is
    // fixed letter for letter, and the reader takes both forms.
    return {kSettingsHeader,
            "C:\\SEGA\\GENESIS\\GENEM.EXE",
            "1 - USA text in game",
            "2",
            "0",
            "0",
            "100",
            "100",
            "0",
            "0",
            "0"};
}

int CheckStateFromLine(const std::string& line) {
    return line == "0" ? 0 : 1;
}

std::string CheckStateLine(int value) {
    return value == 0 ? "0" : "1";
}

std::vector<std::string> FormatSettings(const LaunchSettings& settings) {
    return {kSettingsHeader,
            settings.emulatorPath,
            settings.language,
            FrameDigits(settings.frames),
            CheckStateLine(settings.noSound),
            CheckStateLine(settings.z80On),
            NumberToText(settings.windowTop),
            NumberToText(settings.windowLeft),
            CheckStateLine(settings.zipSupport),
            CheckStateLine(settings.fakeZ80),
            CheckStateLine(settings.joypad)};
}

LaunchSettings ParseSettings(const std::vector<std::string>& lines) {
    LaunchSettings settings;
    auto line = [&](std::size_t number) -> const std::string* {
        return number <= lines.size() ? &lines[number - 1] : nullptr;
    };
    if (auto* text = line(2))
        settings.emulatorPath = *text;
    if (auto* text = line(3))
        settings.language = *text;
    if (auto* text = line(4)) {
        // Halfway values go to the even neighbour: 2.5 gives 2, 3.5 gives 4.
        const double rounded = std::nearbyint(TextToNumber(*text));
        settings.frames = static_cast<int>(std::clamp(rounded, static_cast<double>(kMinimumFrames),
                                                      static_cast<double>(kMaximumFrames)));
    }
    if (auto* text = line(5))
        settings.noSound = CheckStateFromLine(*text);
    if (auto* text = line(6))
        settings.z80On = CheckStateFromLine(*text);
    if (auto* text = line(7))
        settings.windowTop = PositionFromLine(*text);
    if (auto* text = line(8))
        settings.windowLeft = PositionFromLine(*text);
    if (auto* text = line(9))
        settings.zipSupport = CheckStateFromLine(*text);
    if (auto* text = line(10))
        settings.fakeZ80 = CheckStateFromLine(*text);
    if (auto* text = line(11))
        settings.joypad = CheckStateFromLine(*text);
    return settings;
}

}  // namespace cartivo::launch
