// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "launch/settings_file.h"

namespace cartivo::launch {
namespace {

// Takes the line number as the file counts it, from 1 to 11, and lowers it by one for the vector.
// The other lines stay at their defaults, so a changed result can come only from the line under
// test.
std::vector<std::string> WithLine(std::size_t number, const std::string& text) {
    std::vector<std::string> lines = DefaultSettingsLines();
    lines[number - 1] = text;
    return lines;
}

TEST(SettingsFile, DefaultLinesAreTheElevenOfANewFile) {
    EXPECT_EQ(DefaultSettingsLines(),
              (std::vector<std::string>{"[Genesis Cartivo for Windows 95 V1.3] by R.DORVANE",
                                        "C:\\SEGA\\GENESIS\\GENEM.EXE", "1 - USA text in game", "2",
                                        "0", "0", "100", "100", "0", "0", "0"}));
    EXPECT_EQ(FormatSettings(ParseSettings(DefaultSettingsLines()))[3], "2");
}

TEST(SettingsFile, FrameLinesRoundHalfToEvenAndStayInRange) {
    struct Case {
        std::string line;
        int frames;
    };
    // A tie goes to the even neighbour, so 2.5 gives 2 where rounding half up would give 3, and
    // 3.5 gives 4. Digits before other text still count, text with no number ends at the lower
    // bound 1, and results above 256 are cut to 256. The 331-digit values are too large even for a
    // double and must still land on the bound of their sign.
    const Case cases[] = {{"2", 2},
                          {"10", 10},
                          {"2.5", 2},
                          {"3.5", 4},
                          {" 7", 7},
                          {"12abc", 12},
                          {"256", 256},
                          {"257", 256},
                          {"99999", 256},
                          {"0", 1},
                          {"-5", 1},
                          {"", 1},
                          {"abc", 1},
                          {"1.4", 1},
                          {"1" + std::string(330, '0'), 256},
                          {"-1" + std::string(330, '0'), 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(ParseSettings(WithLine(4, c.line)).frames, c.frames) << "'" << c.line << "'";
    }
}

TEST(SettingsFile, OnlyALoneZeroClearsACheckBox) {
    struct Case {
        const char* line;
        int value;
    };
    // The line is compared as text, not as a number: " 0" and "00" are both zero in value, yet
    // they tick the box, as does an empty line.
    const Case cases[] = {{"0", 0}, {"1", 1}, {"2", 1}, {" 0", 1}, {"", 1}, {"00", 1}};
    for (std::size_t line : {5u, 6u, 9u, 10u, 11u}) {
        for (const Case& c : cases) {
            const LaunchSettings settings = ParseSettings(WithLine(line, c.line));
            const int values[] = {0,
                                  0,
                                  0,
                                  0,
                                  settings.checks[CheckBox::NoSound],
                                  settings.checks[CheckBox::Z80On],
                                  0,
                                  0,
                                  settings.checks[CheckBox::ZipSupport],
                                  settings.checks[CheckBox::FakeZ80],
                                  settings.checks[CheckBox::Joypad]};
            EXPECT_EQ(values[line - 1], c.value) << "line " << line << " '" << c.line << "'";
        }
    }
    LaunchSettings ticked;
    ticked.checks.Set(CheckBox::NoSound, true);
    ticked.checks.Set(CheckBox::Joypad, true);
    EXPECT_EQ(FormatSettings(ticked)[4], "1");
    EXPECT_EQ(FormatSettings(ticked)[10], "1");
}

// The blank stands where a minus sign would, so 1890 is written as " 1890" and -120 as "-120".
TEST(SettingsFile, PositionsReadWithOrWithoutABlankAndWriteWithOne) {
    EXPECT_EQ(ParseSettings(WithLine(7, " 1890")).windowTop, 1890.0f);
    EXPECT_EQ(ParseSettings(WithLine(7, "1890")).windowTop, 1890.0f);
    EXPECT_EQ(ParseSettings(WithLine(8, "-120")).windowLeft, -120.0f);
    LaunchSettings settings;
    settings.windowTop = 1890;
    settings.windowLeft = -120;
    const auto lines = FormatSettings(settings);
    EXPECT_EQ(lines[6], " 1890");
    EXPECT_EQ(lines[7], "-120");
    // The default line is "100" without a blank, so parsing and saving an untouched new file
    // changes the text of its position lines.
    EXPECT_EQ(FormatSettings(ParseSettings(DefaultSettingsLines()))[6], " 100");
}

TEST(SettingsFile, PositionsSurviveARoundTripWhateverTheirSize) {
    // The largest finite float, written out in full. A 1 with 39 zeros fits a double but not a
    // float, and one with 330 zeros fits neither; both must stop here and not become infinity.
    const std::string largest = " 340282346638528859811704183484516925440";
    struct Case {
        std::string line;
        std::string saved;
    };
    const Case cases[] = {{"100000", " 100000"},
                          {"0.0001", " 0.0001"},
                          {"-98765.5", "-98765.5"},
                          {"1" + std::string(39, '0'), largest},
                          {"1" + std::string(330, '0'), largest}};
    for (const Case& c : cases) {
        const std::vector<std::string> saved = FormatSettings(ParseSettings(WithLine(7, c.line)));
        EXPECT_EQ(saved[6], c.saved) << c.line.substr(0, 12);
        // A second pass must change nothing, or a position would drift a little with every load
        // and save.
        EXPECT_EQ(FormatSettings(ParseSettings(saved)), saved) << "read back as written";
    }
}

TEST(SettingsFile, MissingLinesKeepTheirDefaultsAndExtraLinesAreIgnored) {
    // A file whose every line differs from its default, cut after each line in turn.
    const std::vector<std::string> saved = {
        "header", "D:\\EMU\\gennew.exe", "2 - J", "9", "1", "1", " 1890", "-120", "1", "1", "1"};
    // These are the defaults as they are written, so both positions carry the leading blank.
    const std::vector<std::string> defaults = {kSettingsHeader,
                                               "C:\\SEGA\\GENESIS\\GENEM.EXE",
                                               "1 - USA text in game",
                                               "2",
                                               "0",
                                               "0",
                                               " 100",
                                               " 100",
                                               "0",
                                               "0",
                                               "0"};
    for (std::size_t kept = 0; kept <= saved.size(); ++kept) {
        std::vector<std::string> expected = defaults;
        // Starts at 1 because the header is never taken from the file: keeping no lines or just
        // the header gives the same defaults. With 4 kept, the path, language and "9" frames come
        // from the file and the rest from the defaults.
        for (std::size_t line = 1; line < kept; ++line)
            expected[line] = saved[line];
        const std::vector<std::string> cut(saved.begin(), saved.begin() + kept);
        EXPECT_EQ(FormatSettings(ParseSettings(cut)), expected) << kept << " lines";
    }
    EXPECT_EQ(FormatSettings(ParseSettings(DefaultSettingsLines())), defaults);

    std::vector<std::string> longFile = WithLine(1, "any header at all");
    longFile.push_back("a twelfth line");
    EXPECT_EQ(FormatSettings(ParseSettings(longFile)),
              FormatSettings(ParseSettings(DefaultSettingsLines())));
    EXPECT_EQ(FormatSettings(ParseSettings(longFile)).size(), 11u);
    EXPECT_EQ(FormatSettings(ParseSettings(longFile))[0], kSettingsHeader);
}

}  // namespace
}  // namespace cartivo::launch
