#include <gtest/gtest.h>

#include "host/dos_path.h"
#include "host/host_error.h"

namespace cartivo::host {
namespace {

TEST(DosPattern, MatchesAsDosDoes) {
    struct Case {
        const char* name;
        const char* pattern;
        bool matches;
    };
    const Case cases[] = {
        {"game.bin", "*.BIN", true},      {"Game.Bin", "*.bin", true},
        {"game.bin.bak", "*.BIN", false}, {"README", "*.*", true},
        {"game.bin", "*.*", true},        {"GAME", "GAME.*", true},
        {"game.md", "*.MD", true},        {"game.smd", "*.MD", false},
        {"genem.exe", "GENEM.EXE", true}, {"a[1].bin", "A[1].BIN", true},
        {"ab.bin", "?.bin", false},       {"a.bin", "?.BIN", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MatchesDosPattern(c.name, c.pattern), c.matches) << c.name << " ~ " << c.pattern;
    }
}

TEST(DosPath, SplitsDrivesRootsAndComponents) {
    DosPathParts parts = SplitDosPath("c:\\Sega/GENEM\\genem.exe");
    EXPECT_EQ(parts.drive, 'C');
    EXPECT_TRUE(parts.rooted);
    EXPECT_EQ(parts.components, (std::vector<std::string>{"Sega", "GENEM", "genem.exe"}));

    parts = SplitDosPath("C:GAME.BIN");
    EXPECT_EQ(parts.drive, 'C');
    EXPECT_FALSE(parts.rooted);

    parts = SplitDosPath("C:\\\\Cartivo.ini");
    EXPECT_EQ(parts.components, std::vector<std::string>{"Cartivo.ini"});

    EXPECT_THROW(SplitDosPath("\\\\server\\share\\genem.exe"), HostError);
    EXPECT_THROW(SplitDosPath("C:\\a|b"), HostError);
    EXPECT_THROW(SplitDosPath("1:\\x"), HostError);
}

TEST(DosPath, DotsNeverClimbAboveTheRoot) {
    EXPECT_EQ(NormalizeComponents({"A", "B"}, {"..", "C", ".", "D"}),
              (std::vector<std::string>{"A", "C", "D"}));
    EXPECT_EQ(NormalizeComponents({"A"}, {"..", "..", ".."}), std::vector<std::string>{});
}

}  // namespace
}  // namespace cartivo::host
