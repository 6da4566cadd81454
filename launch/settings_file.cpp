// SPDX-License-Identifier: GPL-3.0-or-later
#include "launch/settings_file.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <variant>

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

// Halfway values go to the even neighbour: 2.5 gives 2, 3.5 gives 4.
int FramesFromLine(const std::string& line) {
    const double rounded = std::nearbyint(TextToNumber(line));
    return static_cast<int>(std::clamp(rounded, static_cast<double>(kMinimumFrames),
                                       static_cast<double>(kMaximumFrames)));
}

std::string Unchanged(const std::string& text) {
    return text;
}

std::string PositionText(float position) {
    return NumberToText(position);
}

// A kind of line: the member it fills, and how the line's text gives the value and back.
template <typename Value, auto FromLine, auto ToLine>
struct LineOf {
    Value LaunchSettings::*member;
    void Read(const std::string& line, LaunchSettings& settings) const {
        settings.*member = FromLine(line);
    }
    std::string Write(const LaunchSettings& settings) const { return ToLine(settings.*member); }
};
using TextLine = LineOf<std::string, Unchanged, Unchanged>;
using FramesLine = LineOf<int, FramesFromLine, FrameDigits>;
using CheckLine = LineOf<int, CheckStateFromLine, CheckStateLine>;
using PositionLine = LineOf<float, PositionFromLine, PositionText>;

struct Field {
    std::variant<TextLine, FramesLine, CheckLine, PositionLine> kind;
    // What a new file holds, and what a missing line stands for.
    const char* defaultLine;
};

// Every line after the header, in the file's order. The positions' defaults read "100" without
// the blank of a saved one (" 100"): the default file is fixed letter for letter, and the
// reader takes both forms.
constexpr std::array<Field, kSettingsLineCount - 1> kFields = {{
    {TextLine{&LaunchSettings::emulatorPath}, "C:\\SEGA\\GENESIS\\GENEM.EXE"},
    {TextLine{&LaunchSettings::language}, "1 - USA text in game"},
    {FramesLine{&LaunchSettings::frames}, "2"},
    {CheckLine{&LaunchSettings::noSound}, "0"},
    {CheckLine{&LaunchSettings::z80On}, "0"},
    {PositionLine{&LaunchSettings::windowTop}, "100"},
    {PositionLine{&LaunchSettings::windowLeft}, "100"},
    {CheckLine{&LaunchSettings::zipSupport}, "0"},
    {CheckLine{&LaunchSettings::fakeZ80}, "0"},
    {CheckLine{&LaunchSettings::joypad}, "0"},
}};

}  // namespace

std::vector<std::string> DefaultSettingsLines() {
    std::vector<std::string> lines = {kSettingsHeader};
    for (const Field& field : kFields)
        lines.push_back(field.defaultLine);
    return lines;
}

int CheckStateFromLine(const std::string& line) {
    return line == "0" ? 0 : 1;
}

std::string CheckStateLine(int value) {
    return value == 0 ? "0" : "1";
}

std::vector<std::string> FormatSettings(const LaunchSettings& settings) {
    std::vector<std::string> lines = {kSettingsHeader};
    for (const Field& field : kFields)
        lines.push_back(
            std::visit([&](const auto& kind) { return kind.Write(settings); }, field.kind));
    return lines;
}

LaunchSettings ParseSettings(const std::vector<std::string>& lines) {
    LaunchSettings settings;
    // The header is line 0 of `lines`; field i stands on line i + 1.
    for (std::size_t i = 0; i < kFields.size(); ++i) {
        const Field& field = kFields[i];
        const std::string line = i + 1 < lines.size() ? lines[i + 1] : field.defaultLine;
        std::visit([&](const auto& kind) { kind.Read(line, settings); }, field.kind);
    }
    return settings;
}

}  // namespace cartivo::launch
