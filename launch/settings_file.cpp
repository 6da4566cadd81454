// SPDX-License-Identifier: GPL-3.0-or-later
#include "launch/settings_file.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <variant>

#include "host/number_text.h"
#include "launch/options.h"

namespace cartivo::launch {

using host::NumberToText;
using host::TextToNumber;

namespace {

// A position beyond single precision keeps the largest one, so it is written back as read.
float PositionFromLine(const std::string& line) {
    // A double, so that the clamp runs before the narrowing: 1e39 becomes the largest float, about
    // 3.4e38, where a direct cast would be undefined.
    constexpr double kLargest = std::numeric_limits<float>::max();
    return static_cast<float>(std::clamp(TextToNumber(line), -kLargest, kLargest));
}

// Halfway values go to the even neighbour: 2.5 gives 2, 3.5 gives 4.
int FramesFromLine(const std::string& line) {
    // Rounding and clamping stay in double, since casting a value that int cannot hold is
    // undefined.
    const double rounded = std::nearbyint(TextToNumber(line));
    return static_cast<int>(std::clamp(rounded, static_cast<double>(kMinimumFrames),
                                       static_cast<double>(kMaximumFrames)));
}

// VisitKind picks the handler for the option's kind; texts and positions are stored through the
// member pointer that the option carries.
void ReadLine(const Option& option, const std::string& line, LaunchSettings& settings) {
    VisitKind(
        option, [&](const TextOption& text) { settings.*text.member = line; },
        [&](const FramesOption&) { settings.frames = FramesFromLine(line); },
        [&](const PositionOption& position) { settings.*position.member = PositionFromLine(line); },
        [&](const CheckOption& check) {
            settings.checks.Set(check.box, CheckStateFromLine(line));
        });
}

// Mirrors ReadLine: a kind whose text form changes here must change there too, or saved settings
// read back differently.
std::string WriteLine(const Option& option, const LaunchSettings& settings) {
    return VisitKind(
        option, [&](const TextOption& text) { return settings.*text.member; },
        [&](const FramesOption&) { return FrameDigits(settings.frames); },
        [&](const PositionOption& position) { return NumberToText(settings.*position.member); },
        [&](const CheckOption& check) { return CheckStateLine(settings.checks[check.box]); });
}

}  // namespace

std::vector<std::string> DefaultSettingsLines() {
    std::vector<std::string> lines = {kSettingsHeader};
    for (const Option& option : kOptions)
        lines.push_back(option.defaultLine);
    return lines;
}

// The comparison is exact, so an empty line or "00" ticks the box.
bool CheckStateFromLine(const std::string& line) {
    return line != "0";
}

std::string CheckStateLine(bool ticked) {
    return ticked ? "1" : "0";
}

// Lines carry no option names, only their place in kOptions, so reordering the options would shift
// the values in existing files.
std::vector<std::string> FormatSettings(const LaunchSettings& settings) {
    std::vector<std::string> lines = {kSettingsHeader};
    for (const Option& option : kOptions)
        lines.push_back(WriteLine(option, settings));
    return lines;
}

LaunchSettings ParseSettings(const std::vector<std::string>& lines) {
    LaunchSettings settings;
    // The header is line 0 of `lines`; option i stands on line i + 1.
    for (std::size_t i = 0; i < kOptions.size(); ++i) {
        const Option& option = kOptions[i];
        ReadLine(option, i + 1 < lines.size() ? lines[i + 1] : option.defaultLine, settings);
    }
    return settings;
}

}  // namespace cartivo::launch
