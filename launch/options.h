// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "launch/launch_settings.h"
#include "launch/launcher_controls.h"

namespace cartivo::launch {

// The values kept between runs, one row each: the settings file's line, its default, the
// control that holds the value while the launcher runs and, for a check box, its flag on the
// emulator's command line. A new check-box option is one row here plus its control in the
// window.

// Where a check box's flag stands among the command line's fixed pieces.
enum class FlagPlace { BeforeLanguage, AfterFrames };

// A check box's flag, with its leading blank; it stands while its box is in the state named.
struct EmulatorFlag {
    const char* text;
    bool standsWhenTicked;
    FlagPlace place;
};

// A line kept verbatim.
struct TextOption {
    std::string LaunchSettings::*member;
    std::string (LauncherControls::*read)() const;
    // Null for the emulator path, which start-up shows before it looks for that emulator.
    void (LauncherControls::*show)(const std::string&);
};

// The frame setting: the scroll bar's value, within its range.
struct FramesOption {};

// One of the window's two position lines.
struct PositionOption {
    float LaunchSettings::*member;
    float (LauncherControls::*read)() const;
    // The window is placed once, when the second of its lines is shown.
    bool placesWindow;
};

// A check box: "0" clears it, every other line ticks it.
struct CheckOption {
    CheckBox box;
    const char* control;  // the box's name in the window
    std::optional<EmulatorFlag> flag;
};

struct Option {
    std::variant<TextOption, FramesOption, PositionOption, CheckOption> kind;
    // What a new settings file holds, and what a missing line stands for.
    const char* defaultLine;
};

// Every line after the header, in the file's order. The positions' defaults read "100" without
// the blank of a saved one (" 100"): the default file is fixed letter for letter, and the
// reader takes both forms.
inline constexpr std::array kOptions = {
    Option{TextOption{&LaunchSettings::emulatorPath, &LauncherControls::EmulatorPath, nullptr},
           "C:\\SEGA\\GENESIS\\GENEM.EXE"},
    Option{TextOption{&LaunchSettings::language, &LauncherControls::Language,
                      &LauncherControls::SetLanguage},
           "1 - USA text in game"},
    Option{FramesOption{}, "2"},
    Option{CheckOption{CheckBox::NoSound, "Check2",
                       EmulatorFlag{" -nosound", true, FlagPlace::BeforeLanguage}},
           "0"},
    Option{
        CheckOption{CheckBox::Z80On, "Check4", EmulatorFlag{" -z80", true, FlagPlace::AfterFrames}},
        "0"},
    Option{PositionOption{&LaunchSettings::windowTop, &LauncherControls::WindowTop, false}, "100"},
    Option{PositionOption{&LaunchSettings::windowLeft, &LauncherControls::WindowLeft, true}, "100"},
    // ZIP support gives the emulator no flag: the launcher itself unpacks the image.
    Option{CheckOption{CheckBox::ZipSupport, "Check1", std::nullopt}, "0"},
    Option{CheckOption{CheckBox::FakeZ80, "Check3",
                       EmulatorFlag{" -fakedz80", true, FlagPlace::AfterFrames}},
           "0"},
    Option{CheckOption{CheckBox::Joypad, "Check5",
                       EmulatorFlag{" -nojoy", false, FlagPlace::AfterFrames}},
           "0"},
};

// Runs, of the handlers given, the one that takes the row's kind.
template <typename... Handlers>
decltype(auto) VisitKind(const Option& option, Handlers&&... handlers) {
    struct Overloaded : Handlers... {
        using Handlers::operator()...;
    };
    return std::visit(Overloaded{std::forward<Handlers>(handlers)...}, option.kind);
}

// The row of a check box.
const CheckOption& CheckOptionOf(CheckBox box);

}  // namespace cartivo::launch
