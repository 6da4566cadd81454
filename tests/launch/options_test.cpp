// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "launch/command_line.h"
#include "launch/launcher_controls.h"
#include "launch/options.h"
#include "launch/settings_file.h"
#include "tests/support/recording_controls.h"

namespace cartivo::launch {
namespace {

// Takes launch settings through their three forms: the lines of the settings file, the launcher's
// controls and the emulator's command line. The first test ticks one box at a time on top of the
// defaults and follows it through all three. The second starts from lines with less usual values
// and goes to the controls and back. Both use recording controls in place of a window, and both
// set the emulator path there by hand, because ShowSettings does not write it.
constexpr CheckBox kEveryBox[] = {CheckBox::NoSound, CheckBox::Z80On, CheckBox::ZipSupport,
                                  CheckBox::FakeZ80, CheckBox::Joypad};

// Each box alone ticked: its line in the file, its control, and the emulator's command line.
TEST(Options, EachCheckBoxKeepsItsLineControlAndFlag) {
    struct Case {
        CheckBox box;
        std::size_t line;
        const char* control;
        const char* commandLine;
    };
    // ZipSupport adds no flag at all, and Joypad works the other way round: ticking it takes away
    // the -nojoy that the other four rows carry.
    const Case cases[] = {
        {CheckBox::NoSound, 5, "Check2", "genem.exe -nosound -frame 2 -nojoy C:\\GAME.BIN"},
        {CheckBox::Z80On, 6, "Check4", "genem.exe -frame 2 -z80 -nojoy C:\\GAME.BIN"},
        {CheckBox::ZipSupport, 9, "Check1", "genem.exe -frame 2 -nojoy C:\\GAME.BIN"},
        {CheckBox::FakeZ80, 10, "Check3", "genem.exe -frame 2 -fakedz80 -nojoy C:\\GAME.BIN"},
        {CheckBox::Joypad, 11, "Check5", "genem.exe -frame 2 C:\\GAME.BIN"},
    };
    const LaunchSettings defaults = ParseSettings(DefaultSettingsLines());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        EXPECT_STREQ(CheckOptionOf(c.box).control, c.control);

        LaunchSettings settings = defaults;
        settings.checks.Set(c.box, true);
        // Built from the defaults with one line changed, so a box that also altered a second line
        // would fail the comparison.
        std::vector<std::string> expectedLines = FormatSettings(defaults);
        expectedLines[c.line - 1] = "1";
        const std::vector<std::string> lines = FormatSettings(settings);
        EXPECT_EQ(lines, expectedLines);
        EXPECT_EQ(ParseSettings(lines), settings);

        test::RecordingControls controls;
        controls.emulatorPath = settings.emulatorPath;  // start-up shows it before the others
        ShowSettings(settings, controls);
        for (CheckBox box : kEveryBox)
            EXPECT_EQ(controls.Check(box), box == c.box) << static_cast<int>(box);
        EXPECT_EQ(FormatSettings(ReadControls(controls)), expectedLines);

        EXPECT_EQ(BuildCommandLine(kGenemProgram, "C:\\GAME.BIN", settings), c.commandLine);
    }
}

TEST(Options, StartUpShowsEveryValueButTheEmulatorPathAndReadsThemAllBack) {
    // The first line is not kept: "header" goes in and kSettingsHeader comes out below. The blank
    // in " 1890" must survive the whole trip.
    const LaunchSettings saved = ParseSettings(
        {"header", "D:\\EMU\\gennew.exe", "2 - J", "9", "1", "0", " 1890", "-120", "1", "0", "1"});
    test::RecordingControls controls;
    ShowSettings(saved, controls);
    EXPECT_EQ(controls.log,
              (std::vector<std::string>{"Combo1=2 - J", "Frame=9", "Check0=1", "Check1=0",
                                        "Position", "Check2=1", "Check3=0", "Check4=1"}));
    controls.emulatorPath = saved.emulatorPath;
    EXPECT_EQ(ReadControls(controls), saved);
    EXPECT_EQ(FormatSettings(ReadControls(controls)),
              (std::vector<std::string>{kSettingsHeader, "D:\\EMU\\gennew.exe", "2 - J", "9", "1",
                                        "0", " 1890", "-120", "1", "0", "1"}));
}

}  // namespace
}  // namespace cartivo::launch
