// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "host/ascii_case.h"

namespace cartivo::host {
namespace {

// Runs tables of texts through the ASCII case helpers: each text is turned to upper and to lower
// case and compared with its own converted forms, and lists of names are sorted without regard to
// case. The cases pin down that nothing but A-Z and a-z changes, so bytes above 127 and an
// embedded NUL pass through. The tests share no state.
TEST(AsciiCase, ChangesOnlyTheAsciiLetters) {
    struct Case {
        std::string text;
        std::string upper;
        std::string lower;
    };
    const Case cases[] = {
        {"c:\\Sega\\genem.exe", "C:\\SEGA\\GENEM.EXE", "c:\\sega\\genem.exe"},
        {"", "", ""},
        {"@[`{", "@[`{", "@[`{"},                                // the neighbours of A-Z and a-z
        {"Pok\xC3\xA9mon", "POK\xC3\xA9MON", "pok\xC3\xA9mon"},  // UTF-8 bytes stay
        {"Pok\xE9mon", "POK\xE9MON", "pok\xE9mon"},              // so do Windows-1252 ones
        {std::string("a\0Z", 3), std::string("A\0Z", 3), std::string("a\0z", 3)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ToUpperAscii(c.text), c.upper) << c.text;
        EXPECT_EQ(ToLowerAscii(c.text), c.lower) << c.text;
        EXPECT_TRUE(EqualsIgnoringCase(c.text, c.upper)) << c.text;
        // The mixed text stands on the left above and on the right here, so a comparison that
        // folded one side alone would fail one of the two.
        EXPECT_TRUE(EqualsIgnoringCase(c.lower, c.text)) << c.text;
    }
}

TEST(AsciiCase, EqualsIgnoringCaseComparesWholeTexts) {
    EXPECT_TRUE(EqualsIgnoringCase("GENEM.EXE", "genem.exe"));
    EXPECT_FALSE(EqualsIgnoringCase("GENEM.EXE", "genem.ex"));
    EXPECT_FALSE(EqualsIgnoringCase("GENEM.EXE", "genem.exe "));
    EXPECT_FALSE(EqualsIgnoringCase("\xC3\xA9", "\xC3\x89"));  // é and É: not ASCII letters
    EXPECT_TRUE(EqualsIgnoringCase("", ""));
}

TEST(AsciiCase, SortsAsADosListingShowsNames) {
    struct Case {
        const char* name;
        std::vector<std::string> names;
        std::vector<std::string> sorted;
    };
    // The place of "_" shows which case is compared: its code 95 lies after "Z" (90) and before
    // "a" (97), so {"a", "B", "_"} comes out when names are compared in upper case.
    const Case cases[] = {
        {"letter case ignored",
         {"zeta.bin", "Alpha.bin", "beta.BIN"},
         {"Alpha.bin", "beta.BIN", "zeta.bin"}},
        {"names alike but for case in byte order",
         {"game.bin", "GAME.BIN", "Game.bin"},
         {"GAME.BIN", "Game.bin", "game.bin"}},
        {"punctuation between the cases of letters", {"a", "_", "B"}, {"a", "B", "_"}},
        {"a shorter name first", {"GAMES", "game"}, {"game", "GAMES"}},
        {"nothing", {}, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> names = c.names;
        SortIgnoringCase(names);
        EXPECT_EQ(names, c.sorted) << c.name;
        // The order is the same whatever order the folder gave.
        std::vector<std::string> reversed(c.names.rbegin(), c.names.rend());
        SortIgnoringCase(reversed);
        EXPECT_EQ(reversed, c.sorted) << c.name;
    }
}

}  // namespace
}  // namespace cartivo::host
