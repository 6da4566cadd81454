// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "launch/command_line.h"

namespace cartivo::launch {
namespace {

// Checks the exact text BuildCommandLine makes from a program name, an image path and launch
// settings. Each row of the table names the options it changes; the rest keep the defaults below,
// which give only -frame 2 and -nojoy. SettingsWith turns the options into LaunchSettings, and the
// loop compares the built line with the expected one character for character.
struct Options {
    bool noSound = false;
    // A leading 2 gives -japan and a leading 3 gives -europe; 1 adds no flag, and neither does an
    // unknown start such as 9 or x.
    const char* language = "1 - USA text in game";
    // Written in every case, even at the default: 1 gives -frame 1 and 256 gives -frame 256.
    int frames = 2;
    bool z80On = false;
    // Independent of z80On: alone it still gives -fakedz80, and with both set -z80 comes first.
    bool fakeZ80 = false;
    // Works the other way round from the other switches: false adds -nojoy and true adds nothing.
    bool joypad = false;
};

// Sets only what the cases vary; anything else in LaunchSettings keeps its own default.
LaunchSettings SettingsWith(const Options& options) {
    LaunchSettings settings;
    settings.checks.Set(CheckBox::NoSound, options.noSound);
    settings.language = options.language;
    settings.frames = options.frames;
    settings.checks.Set(CheckBox::Z80On, options.z80On);
    settings.checks.Set(CheckBox::FakeZ80, options.fakeZ80);
    settings.checks.Set(CheckBox::Joypad, options.joypad);
    return settings;
}

TEST(BuildCommandLine, PutsEveryFlagInItsPlace) {
    const std::string image = "C:\\ROMS\\GAME.BIN";
    struct Case {
        const char* program;
        Options options;
        std::string image;
        const char* line;
    };
    // The order is fixed: program, -nosound, country, -frame, -z80, -fakedz80, -nojoy, image. The
    // image goes in without quotes even when its path has spaces, as in C:\MY ROMS\A GAME.BIN.
    const Case cases[] = {
        {"genem.exe",
         {.noSound = true, .language = "2 - Japanese text in game", .frames = 10, .z80On = true},
         image,
         "genem.exe -nosound -japan -frame 10 -z80 -nojoy C:\\ROMS\\GAME.BIN"},
        {"genem.exe", {}, image, "genem.exe -frame 2 -nojoy C:\\ROMS\\GAME.BIN"},
        {"genem.exe",
         {.noSound = true},
         image,
         "genem.exe -nosound -frame 2 -nojoy C:\\ROMS\\GAME.BIN"},
        {"genem.exe",
         {.language = "3 - European text in game"},
         image,
         "genem.exe -europe -frame 2 -nojoy C:\\ROMS\\GAME.BIN"},
        {"genem.exe",
         {.noSound = true, .language = "3"},
         image,
         "genem.exe -nosound -europe -frame 2 -nojoy C:\\ROMS\\GAME.BIN"},
        {"genem.exe", {.language = ""}, image, "genem.exe -frame 2 -nojoy C:\\ROMS\\GAME.BIN"},
        {"genem.exe",
         {.language = "x-files"},
         image,
         "genem.exe -frame 2 -nojoy C:\\ROMS\\GAME.BIN"},
        {"genem.exe",
         {.language = "9 - Martian"},
         image,
         "genem.exe -frame 2 -nojoy C:\\ROMS\\GAME.BIN"},
        // Only the first character chooses: a 2 or 3 further on is text.
        {"genem.exe",
         {.language = "1 - USA 2"},
         image,
         "genem.exe -frame 2 -nojoy C:\\ROMS\\GAME.BIN"},
        {"genem.exe",
         {.language = "1 - USA 3"},
         image,
         "genem.exe -frame 2 -nojoy C:\\ROMS\\GAME.BIN"},
        {"genem.exe",
         {.language = "3 - Europe, not 2"},
         image,
         "genem.exe -europe -frame 2 -nojoy C:\\ROMS\\GAME.BIN"},
        {"genem.exe", {.frames = 1}, image, "genem.exe -frame 1 -nojoy C:\\ROMS\\GAME.BIN"},
        {"genem.exe", {.frames = 256}, image, "genem.exe -frame 256 -nojoy C:\\ROMS\\GAME.BIN"},
        {"genem.exe",
         {.z80On = true, .fakeZ80 = true},
         image,
         "genem.exe -frame 2 -z80 -fakedz80 -nojoy C:\\ROMS\\GAME.BIN"},
        {"genem.exe",
         {.fakeZ80 = true},
         image,
         "genem.exe -frame 2 -fakedz80 -nojoy C:\\ROMS\\GAME.BIN"},
        {"genem.exe", {.joypad = true}, image, "genem.exe -frame 2 C:\\ROMS\\GAME.BIN"},
        {"gennew.exe",
         {.noSound = true,
          .language = "2",
          .frames = 5,
          .z80On = true,
          .fakeZ80 = true,
          .joypad = true},
         image,
         "gennew.exe -nosound -japan -frame 5 -z80 -fakedz80 C:\\ROMS\\GAME.BIN"},
        {"genem.exe", {}, "", "genem.exe -frame 2 -nojoy "},
        {"genem.exe", {.joypad = true}, "", "genem.exe -frame 2 "},
        {"genem.exe",
         {},
         "C:\\MY ROMS\\A GAME.BIN",
         "genem.exe -frame 2 -nojoy C:\\MY ROMS\\A GAME.BIN"},
    };
    for (const Case& c : cases) {
        // EXPECT_EQ lets the loop go on, so one wrong line does not hide the rows after it.
        EXPECT_EQ(BuildCommandLine(c.program, c.image, SettingsWith(c.options)), c.line)
            << c.options.language;
    }
}

}  // namespace
}  // namespace cartivo::launch
