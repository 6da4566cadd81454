// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "host/dos_path.h"
#include "host/host_error.h"

namespace cartivo::host {
namespace {

// Takes DOS paths apart and puts them together as plain text, with no file system behind them.
// SplitDosPath gives the drive, whether the path starts at the root, and the components;
// NormalizeComponents resolves dots against a starting folder; JoinDosPath and the drive letter
// helpers work on the path text itself.
TEST(DosPath, SplitsDrivesRootsAndComponents) {
    DosPathParts parts = SplitDosPath("c:\\Sega/GENEM\\genem.exe");
    EXPECT_EQ(parts.drive, 'C');
    EXPECT_TRUE(parts.rooted);
    EXPECT_EQ(parts.components, (std::vector<std::string>{"Sega", "GENEM", "genem.exe"}));

    // Without a backslash after the colon the path is relative to the drive's current directory,
    // so rooted must stay false or the file would be sought in the root.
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
    // The first list is the starting folder: ".." takes B away, C is added, "." changes nothing
    // and D is added.
    EXPECT_EQ(NormalizeComponents({"A", "B"}, {"..", "C", ".", "D"}),
              (std::vector<std::string>{"A", "C", "D"}));
    EXPECT_EQ(NormalizeComponents({"A"}, {"..", "..", ".."}), std::vector<std::string>{});
}

TEST(DosPath, JoinsAFolderAndANameWithOneBackslash) {
    struct Case {
        const char* folder;
        const char* name;
        const char* joined;
    };
    // "C:" gets no backslash, since "C:\X" would name the root and not the drive's current
    // directory. A slash at the end already counts as a separator.
    const Case cases[] = {
        {"C:\\", "X", "C:\\X"},       {"C:\\A", "X", "C:\\A\\X"},
        {"C:\\A\\", "X", "C:\\A\\X"}, {"C:\\SEGA\\ROMS", "GAME.BIN", "C:\\SEGA\\ROMS\\GAME.BIN"},
        {"C:/A/", "X", "C:/A/X"},     {"C:", "X", "C:X"},
        {"ROMS", "X", "ROMS\\X"},     {"", "X", "X"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(JoinDosPath(c.folder, c.name), c.joined) << c.folder << " + " << c.name;
}

TEST(DosPath, DriveLetterIsTheUpperCaseLetterBeforeAColon) {
    struct Case {
        const char* path;
        std::optional<char> drive;
    };
    const Case cases[] = {
        {"c:\\GAMES", 'C'}, {"C:GAME.BIN", 'C'}, {"z:", 'Z'}, {"d: [roms]", 'D'}, {"1:\\x", {}},
        {"\\ROMS", {}},     {"GAME.BIN", {}},    {"c", {}},   {"", {}},           {"\xC3\xA9:", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DriveLetterOf(c.path), c.drive) << c.path;
    EXPECT_EQ(DriveLetter('q'), 'Q');
    EXPECT_EQ(DriveLetter('['), std::nullopt);
}

}  // namespace
}  // namespace cartivo::host
