// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "host/dos_pattern.h"

namespace cartivo::host {
namespace {

TEST(DosPattern, MatchesAsDosDoes) {
    struct Case {
        const char* name;
        const char* pattern;
        bool matches;
    };
    const Case cases[] = {
        {"game.bin", "*.BIN", true},
        {"Game.Bin", "*.bin", true},
        {"game.bin.bak", "*.BIN", false},
        {"README", "*.*", true},
        {"game.bin", "*.*", true},
        {"GAME", "GAME.*", true},
        {"game.md", "*.MD", true},
        {"game.smd", "*.MD", false},
        {"genem.exe", "GENEM.EXE", true},
        {"a[1].bin", "A[1].BIN", true},
        {"a\\b.bin", "A\\B.BIN", true},
        {"ab.bin", "?.bin", false},
        {"a.bin", "?.BIN", true},
        {"game.bin", "G*E.B?N", true},
        {"gamer.bin", "G*E.B?N", false},
        {"aaab", "*a*b", true},
        {"aaac", "*a*b", false},
        {"", "*", true},
        {"x", "", false},
        // A trailing dot asks for names without an extension.
        {"NOEXT", "N*.", true},
        {"NOEXT.TXT", "N*.", false},
        {"noext", "*.", true},
        {"a.b", "*.", false},
        // A `?` at the end of the name or the extension may stand for nothing.
        {"A.TXT", "A?.TXT", true},
        {"AB.TXT", "A?.TXT", true},
        {"ABC.TXT", "A?.TXT", false},
        {"A.TXT", "A??.TXT", true},
        {"A", "A?", true},
        {"AB", "A?", true},
        {"ABC", "A?", false},
        {"GAME.B", "GAME.B??", true},
        // An extension of `?` alone may be no extension at all, as in DOS.
        {"GAME", "GAME.???", true},
        {"GAME", "GA??.???", true},
        {"GAME", "GAME.?", true},
        {"GAME", "GAME.?X?", false},
        {"GAME.BINX", "GAME.???", false},
        {"GAMES", "GAME.???", false},
        // Dots after an extension are dropped.
        {"GAME.BIN", "GAME.BIN.", true},
        {"GAME.BIN", "GAME.BIN..", true},
        {"GAME", "GAME.BIN.", false},
        {"G.BIN", "*.BIN.", true},
        {"G.BIN", "*.B?N.", true},
        {"GAME.BINX", "GAME.B??", false},
        {"A.TXT", "?A.TXT", false},
        {"A", "A?.*", true},
        {"AB.C", "A?.*", true},
        {"AB", "A?.", true},
        {"AB.C", "A?.", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MatchesDosPattern(c.name, c.pattern), c.matches)
            << '"' << c.name << "\" ~ \"" << c.pattern << '"';
    }
}

TEST(DosPattern, OnePatternServesManyNames) {
    const DosPattern pattern("*.bin");
    EXPECT_TRUE(pattern.Matches("ONE.BIN"));
    EXPECT_TRUE(pattern.Matches("two.bin"));
    EXPECT_FALSE(pattern.Matches("three.md"));
    EXPECT_FALSE(pattern.Matches(".bin")) << "a name needs something before its extension";
}

TEST(DosPatternList, MatchesAnyOfItsPatterns) {
    struct Case {
        const char* name;
        const char* patterns;
        bool matches;
    };
    const Case cases[] = {
        {"game.bin", "*.BIN;*.MD;*.SMD", true},
        {"game.smd", "*.BIN;*.MD;*.SMD", true},
        {"game.zip", "*.BIN;*.MD;*.SMD", false},
        {"game.md", "*.BIN;;*.MD", true},  // an empty part is left out
        {"game.md", ";*.MD;", true},
        {"game.bin", "*.BIN", true},  // one pattern alone
        {"", "", false},              // an empty list matches nothing
        {"game.bin", ";;", false},
        {"genem.exe", "GENEM.EXE;GENNEW.EXE", true},
        {"genem.exe;gennew.exe", "GENEM.EXE;GENNEW.EXE", false},  // ";" is never in a name
        {"README", "*.BIN;*.*", true},                            // each keeps its own DOS rules
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DosPatternList(c.patterns).Matches(c.name), c.matches)
            << c.name << " against " << c.patterns;
    }
}

}  // namespace
}  // namespace cartivo::host
