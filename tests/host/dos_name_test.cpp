// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "host/dos_name.h"
#include "host/host_error.h"
#include "host/text_encoding.h"

namespace cartivo::host {
namespace {

// Checks the way from a free file name to a DOS name: whether a name is already 8.3, what a longer
// name is turned into, and how names that clash are told apart by a suffix. Each step is tested
// alone on tables of names. UniqueNames is the one type here with a memory, so its tests make a
// new object wherever earlier names must not count.
TEST(IsShortName, TakesEightDotThreeNames) {
    struct Case {
        const char* name;
        bool isShort;
    };
    const Case cases[] = {
        {"GENEM.EXE", true},    {"genem.exe", true},    {"CV.TMP", true},     {"README", true},
        {"ABCDEFGH.IJK", true}, {"A~1.B_$", true},      {"ABCDEFGHI", false}, {"A.IJKL", false},
        {"A.B.C", false},       {".BIN", false},        {"", false},          {"MY ROMS", false},
        {"A+B.BIN", false},     {"CAF\xC3\xA9", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsShortName(c.name), c.isShort) << '"' << c.name << '"';
}

TEST(ToDosName, MakesAnUpperCaseShortNameThatDosOpensAsAFile) {
    struct Case {
        std::u32string name;
        const char* dosName;
    };
    // Characters that DOS names cannot hold become "_" before the base is cut to eight and the
    // extension to three: "a+b=c;d,e[f].bin" first gives A_B_C_D_E_F_ and then A_B_C_D_.BIN. The
    // last dot starts the extension and earlier ones become "_", while dots and blanks at the end
    // are dropped. Some letters grow, as the sharp s becomes SS. Device names get a leading "_"
    // with any extension; COM10 and CONSOLE are no devices.
    const Case cases[] = {
        {U"GAME.BIN", "GAME.BIN"},
        {U"game.bin", "GAME.BIN"},
        {U"Sonic the Hedgehog.bin", "SONIC_TH.BIN"},
        {U"Long Name Without Extension", "LONG_NAM"},
        {U"game.jpeg", "GAME.JPE"},
        {U"a.b.c", "A_B.C"},
        {U"game.", "GAME"},
        {U"game. . ", "GAME"},
        {U"  spaced", "__SPACED"},
        {U"..", ""},
        {U"", ""},
        {U".bashrc", "_.BAS"},
        {U"Pok\u00E9mon Caf\u00E9.md", "POKEMON_.MD"},
        {U"Stra\u00DFe.smd", "STRASSE.SMD"},
        {U"\u00C6on.bin", "AEON.BIN"},
        {U"\u0152uvre.bin", "OEUVRE.BIN"},
        {U"\u00FE\u00FF", "THY"},
        {U"x\u1E9E", "XSS"},
        {U"\u65E5\u672C.bin", "__.BIN"},
        {U"\U0001F3AE.md", "_.MD"},
        {U"a+b=c;d,e[f].bin", "A_B_C_D_.BIN"},
        {U"!#$%&'()-@^_`{}~", "!#$%&'()"},
        {U"con", "_CON"},
        {U"CON.TXT", "_CON.TXT"},
        {U"nul.bin", "_NUL.BIN"},
        {U"aux.md", "_AUX.MD"},
        {U"prn", "_PRN"},
        {U"COM1.smd", "_COM1.SMD"},
        {U"lpt9", "_LPT9"},
        {U"COM10", "COM10"},
        {U"CONSOLE.BIN", "CONSOLE.BIN"},
        {U"con sole.bin", "CON_SOLE.BIN"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ToDosName(c.name), c.dosName) << c.dosName;
    }
}

TEST(UniqueNames, HandsOutEachNameOnceWithSuffixesThatKeepTheLength) {
    struct Case {
        const char* name;
        std::vector<std::string> reserved;
        std::vector<std::string> wanted;
        std::vector<std::string> given;
    };
    // The suffix must fit within eight characters, so STREETS_ is cut to STREET before ~1 is
    // added. STREET~1 is cut in the same way, and with ~1 and ~2 reserved in either letter case it
    // becomes STREET~3.
    const Case cases[] = {
        {"free name", {}, {"GAME.BIN"}, {"GAME.BIN"}},
        {"clash in another letter case",
         {"game.bin"},
         {"GAME.BIN", "GAME.BIN"},
         {"GAME~1.BIN", "GAME~2.BIN"}},
        {"a full base gives way to the suffix",
         {"STREETS_.BIN"},
         {"STREETS_.BIN", "STREETS_.BIN"},
         {"STREET~1.BIN", "STREET~2.BIN"}},
        {"reserved suffixes are skipped",
         {"street~1.bin", "STREET~2.BIN"},
         {"STREET~1.BIN"},
         {"STREET~3.BIN"}},
        {"nothing left of a name", {}, {"", ""}, {"~1", "~2"}},
        {"no extension", {"README"}, {"README"}, {"README~1"}},
    };
    for (const Case& c : cases) {
        UniqueNames names;
        for (const std::string& name : c.reserved)
            names.Reserve(name);
        std::vector<std::string> given;
        for (const std::string& name : c.wanted)
            given.push_back(names.Take(name));
        EXPECT_EQ(given, c.given) << c.name;
    }
}

TEST(UniqueNames, TheTenthClashTakesASecondDigitFromTheStem) {
    UniqueNames names;
    names.Reserve("STREETS_.BIN");
    std::vector<std::string> given;
    for (int i = 0; i < 11; ++i)
        given.push_back(names.Take("STREETS_.BIN"));
    // Nine clashes fit one digit after six letters. The tenth suffix, ~10, has three characters,
    // so the stem gives up one more letter and STREE~10 is still eight long.
    EXPECT_EQ(given[0], "STREET~1.BIN");
    EXPECT_EQ(given[8], "STREET~9.BIN");
    EXPECT_EQ(given[9], "STREE~10.BIN");
    EXPECT_EQ(given[10], "STREE~11.BIN");
}

}  // namespace
}  // namespace cartivo::host
