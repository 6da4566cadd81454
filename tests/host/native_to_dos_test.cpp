// SPDX-License-Identifier: GPL-3.0-or-later
// Native files handed over by the desktop, as the Linux host names them in DOS.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "host/host_error.h"
#include "host/linux/linux_host.h"
#include "tests/support/temp_prefix.h"

namespace fs = std::filesystem;

namespace cartivo::host {
namespace {

using test::TempPrefix;
using test::WriteFile;

// Folders beside the prefix's own: roms on D:, roms/nested on E: as well, "same" on both F:
// and G:, and "elsewhere" on none but Z:, which reaches everything.
class NativeToDosTest : public ::testing::Test {
protected:
    // The order of these lines matters in two places: the folders are made before the drives that
    // point at them, and G: is added before F:, so a host that simply took the first drive added
    // would fail the case that expects F:.
    NativeToDosTest() : top(prefix.path() / "native") {
        fs::create_directories(top / "roms" / "nested");
        fs::create_directories(top / "same");
        fs::create_directories(top / "elsewhere");
        prefix.AddDrive('D', top / "roms");
        prefix.AddDrive('E', top / "roms" / "nested");
        prefix.AddDrive('G', top / "same");
        prefix.AddDrive('F', top / "same");
        WriteFile(top / "roms" / "Sonic the Hedgehog (USA).bin", "sonic");
        WriteFile(top / "roms" / "Ünïcode ☺ (Japan).md", "jp");
        WriteFile(top / "roms" / "game.zip", "zip");
        WriteFile(top / "roms" / "nested" / "deep.bin", "deep");
        WriteFile(top / "same" / "same.smd", "same");
        WriteFile(top / "elsewhere" / "lost.bin", "lost");
        // Lies beside roms rather than in it, so no lettered drive but Z: holds the link itself; a
        // file reached through it gets E: only if the link is followed to roms/nested.
        fs::create_directory_symlink(top / "roms" / "nested", top / "shortcut");
        fs::create_symlink(top / "same" / "same.smd", top / "roms" / "alias.smd");
        // A link on D: whose target is off D:. Resolved fully, a path through it would leave the
        // drive, so it tests that the name as written is kept.
        fs::create_directory_symlink(top / "elsewhere", top / "roms" / "outside");
    }

    // The tests that add or remove a drive do so before calling this, so the host they get is
    // built on the finished set of drives.
    LinuxHost MakeLinuxHost() const { return LinuxHost{{prefix.path(), std::nullopt}}; }

    TempPrefix prefix;  // the process works in its drive_c
    // Built from prefix, so it must stay declared after it: members are initialised in the order
    // of their declaration.
    fs::path top;
};

TEST_F(NativeToDosTest, AFileGoesThroughTheDeepestDriveWithItsNativeNames) {
    const LinuxHost host = MakeLinuxHost();
    // A null dos marks the one expected text that depends on where the temporary folder lies and
    // so can't be a literal.
    struct Case {
        const char* what;
        fs::path native;
        const char* dos;
    };
    // deep.bin could be D:\nested\deep.bin or E:\deep.bin; E: wins because its folder lies deeper.
    // In shortcut/../outside/lost.bin the ".." is taken after following the link: shortcut leads
    // to roms/nested, whose parent is roms, giving D:\outside\lost.bin. Cutting the text instead
    // would give top/outside, which doesn't exist. Links to files differ from linked folders here:
    // alias.smd stays D:\alias.smd although it leads to the file known as F:\same.smd.
    const Case cases[] = {
        {"blanks and a long name", top / "roms/Sonic the Hedgehog (USA).bin",
         "D:\\Sonic the Hedgehog (USA).bin"},
        {"non-ASCII names", top / "roms/Ünïcode ☺ (Japan).md", "D:\\Ünïcode ☺ (Japan).md"},
        {"the deeper of two nested drives", top / "roms/nested/deep.bin", "E:\\deep.bin"},
        {"the lower letter of two on one folder", top / "same/same.smd", "F:\\same.smd"},
        {"a linked folder in the path", top / "shortcut/deep.bin", "E:\\deep.bin"},
        {"a link on a drive to a folder off it is taken as written", top / "roms/outside/lost.bin",
         "D:\\outside\\lost.bin"},
        {"a \"..\" after a linked folder", top / "shortcut/../outside/lost.bin",
         "D:\\outside\\lost.bin"},
        {"a link to a file keeps its own name", top / "roms/alias.smd", "D:\\alias.smd"},
        {"dots in the path", top / "roms/nested/../game.zip", "D:\\game.zip"},
        {"a file on Z: alone", top / "elsewhere/lost.bin",
         nullptr},  // expected below: its folder's full path on Z:
        {"relative to the starting folder", fs::relative(top / "roms/game.zip", fs::current_path()),
         "D:\\game.zip"},
        {"a file of C:", "Cartivo.ini", "C:\\Cartivo.ini"},
    };
    // The table holds only paths, so this file may be written after it, but it must exist before
    // the loop asks for its DOS name.
    WriteFile(prefix.driveC() / "Cartivo.ini", "settings");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string expected;
        if (c.dos) {
            expected = c.dos;
        } else {
            // The same file can be reached as D:\outside\lost.bin, yet it was handed over by its
            // real path, and no search is made for links that happen to lead there. What remains
            // is Z: with the full native path, its slashes turned round.
            expected = "Z:" + (top / "elsewhere/lost.bin").string();
            std::replace(expected.begin(), expected.end(), '/', '\\');
        }
        const std::string dos = host.DosPathOfNative(c.native.string());
        EXPECT_EQ(dos, expected) << c.native;
        // The DOS text leads back to the file that was handed over.
        EXPECT_TRUE(fs::equivalent(host.FileIdentity(dos), c.native)) << dos;
    }
}

// Whatever the letters: a lower one whose path keeps a linked folder as written loses to one on
// the folder that link leads to, as deep as the other.
TEST_F(NativeToDosTest, OfTwoEquallyDeepDrivesTheOneFoundFollowingTheMostLinksWins) {
    // The file can be H:\link\linked.bin or I:\linked.bin. The folders hhh and iii are equally
    // deep, and H is the lower letter, so neither depth nor letter would choose I:. H: is added
    // before its folder is made, which is enough since the host comes later.
    prefix.AddDrive('H', top / "hhh");
    prefix.AddDrive('I', top / "iii");
    WriteFile(top / "iii" / "linked.bin", "linked");
    fs::create_directories(top / "hhh");
    fs::create_directory_symlink(top / "iii", top / "hhh" / "link");
    const LinuxHost host = MakeLinuxHost();
    EXPECT_EQ(host.DosPathOfNative((top / "hhh" / "link" / "linked.bin").string()),
              "I:\\linked.bin");
}

TEST_F(NativeToDosTest, AFileNoDriveReachesOrThatIsNotThereIsRefusedNamingIt) {
    // Z: reaches everything, so with it in place no file could be off the drives.
    fs::remove(prefix.path() / "dosdevices" / "z:");
    const LinuxHost host = MakeLinuxHost();
    struct Case {
        const char* what;
        fs::path native;
        HostErrorNumber number;
        std::string said;  // a part of the message
    };
    const fs::path lost = top / "elsewhere" / "lost.bin";
    // The advice is a ready command that links the file's folder, not the file, to a new drive. It
    // offers h: because C: to G: are in use. The other cases must name the native path as it was
    // handed over, so the user can recognise it.
    const Case cases[] = {
        {"on no drive", lost, HostErrorNumber::PathNotFound,
         "ln -s " + (top / "elsewhere").string() + " " +
             (prefix.path() / "dosdevices" / "h:").string()},
        {"missing", top / "roms" / "missing.bin", HostErrorNumber::FileNotFound,
         (top / "roms" / "missing.bin").string()},
        {"missing, through a link that leads nowhere", top / "roms" / "gone.bin",
         HostErrorNumber::FileNotFound, (top / "roms" / "gone.bin").string()},
        {"a folder", top / "roms" / "nested", HostErrorNumber::BadFileName,
         (top / "roms" / "nested").string() + " is a folder"},
    };
    // The target is never created: the name gone.bin is in the folder, but there is no file behind
    // it, and that counts as a missing file, not a missing path.
    fs::create_symlink(top / "nowhere.bin", top / "roms" / "gone.bin");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            host.DosPathOfNative(c.native.string());
            ADD_FAILURE() << "no error for " << c.native;
        } catch (const HostError& error) {
            EXPECT_EQ(error.number(), c.number);
            EXPECT_NE(std::string(error.what()).find(c.said), std::string::npos) << error.what();
        }
    }
    // Nothing was made on the way: no drive, no file.
    EXPECT_FALSE(fs::exists(prefix.path() / "dosdevices" / "h:"));
    EXPECT_FALSE(fs::exists(top / "roms" / "missing.bin"));
}

// Unquoted, the shell would split the folder at its blank and link the wrong thing. The text
// sought ends after the closing quote and a blank, so it leaves the drive letter open. The
// apostrophe belongs to the file's name and plays no part in the command, which names the folder
// alone.
TEST_F(NativeToDosTest, AFolderWithBlanksIsQuotedInTheAdvice) {
    fs::remove(prefix.path() / "dosdevices" / "z:");
    fs::create_directories(top / "my roms");
    WriteFile(top / "my roms" / "it's.bin", "x");
    const LinuxHost host = MakeLinuxHost();
    try {
        host.DosPathOfNative((top / "my roms" / "it's.bin").string());
        ADD_FAILURE() << "no error";
    } catch (const HostError& error) {
        EXPECT_NE(std::string(error.what()).find("ln -s '" + (top / "my roms").string() + "' "),
                  std::string::npos)
            << error.what();
    }
}

// As DOS text the first file would be D:\a\b.bin, which means b.bin in the folder a. That file
// exists here too, so a host that just copied the name would silently hand over the wrong one.
TEST_F(NativeToDosTest, ANameWithABackslashIsRefusedRatherThanNamingAnotherFile) {
    WriteFile(top / "roms" / "a\\b.bin", "x");
    WriteFile(top / "roms" / "a" / "b.bin", "other");
    const LinuxHost host = MakeLinuxHost();
    EXPECT_THROW(host.DosPathOfNative((top / "roms" / "a\\b.bin").string()), HostError);
}

// The second host stands in roms/nested by way of D:, spelled in capitals, and gives a bare name;
// the first uses E:. Both must come to one native path, in the spelling found on disk. The test
// writes no settings file there, so the identity has to work for a file that is yet to be made.
TEST_F(NativeToDosTest, TheSettingsFileIsKnownByItsRealPathHoweverItIsReached) {
    const LinuxHost host = MakeLinuxHost();
    LinuxHost other = MakeLinuxHost();
    other.ChangeDrive("D:");
    other.ChangeDirectory("D:\\NESTED");
    EXPECT_EQ(host.FileIdentity("E:\\Cartivo.ini"), other.FileIdentity("Cartivo.ini"));
    EXPECT_EQ(host.FileIdentity("E:\\Cartivo.ini"), (top / "roms/nested/Cartivo.ini").string());
    EXPECT_NE(host.FileIdentity("C:\\Cartivo.ini"), host.FileIdentity("D:\\Cartivo.ini"));
}

}  // namespace
}  // namespace cartivo::host
