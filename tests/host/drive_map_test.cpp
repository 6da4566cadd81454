// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <filesystem>

#include "host/host_error.h"
#include "host/linux/linux_host.h"
#include "tests/support/temp_prefix.h"

namespace fs = std::filesystem;

namespace cartivo::host {
namespace {

using test::TempPrefix;
using test::WriteFile;

class DriveMapTest : public ::testing::Test {
protected:
    DriveMapTest() {
        fs::create_directories(prefix.driveC() / "Sega" / "Genem");
        WriteFile(prefix.driveC() / "Sega" / "Genem" / "genem.exe", "x");
        fs::create_directories(prefix.driveC() / "roms");
        roms = prefix.AddDrive('D');
        fs::create_directories(roms / "Megadrive" / "Sonic");
    }

    TempPrefix prefix;
    fs::path roms;
};

TEST_F(DriveMapTest, ResolvesDosPathsToNativeFiles) {
    DriveMap drives(prefix.path());
    drives.ChangeDirectory("C:\\SEGA");
    drives.ChangeDirectory("D:\\MEGADRIVE");
    const fs::path c = prefix.driveC();
    struct Case {
        const char* dos;
        fs::path native;
    };
    const Case cases[] = {
        {"C:\\SEGA\\GENEM\\GENEM.EXE", c / "Sega/Genem/genem.exe"},
        {"c:/sega/genem/Genem.Exe", c / "Sega/Genem/genem.exe"},
        {"GENEM\\GENEM.EXE", c / "Sega/Genem/genem.exe"},
        {"\\ROMS", c / "roms"},
        {"C:GENEM", c / "Sega/Genem"},
        {"D:SONIC", roms / "Megadrive/Sonic"},
        {"..\\ROMS\\.\\new.bin", c / "roms/new.bin"},
        {"C:\\..\\..\\ROMS", c / "roms"},
        {"C:\\NEW\\FILE.TXT", c / "NEW/FILE.TXT"},
        {"C:\\\\SEGA", c / "Sega"},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(drives.Resolve(test.dos).native, test.native) << test.dos;
    }
}

TEST_F(DriveMapTest, TakesTheFirstSpellingInByteOrder) {
    fs::create_directories(prefix.driveC() / "dup" / "b");
    fs::create_directories(prefix.driveC() / "dup" / "B");
    DriveMap drives(prefix.path());
    EXPECT_EQ(drives.Resolve("C:\\DUP\\b").native, prefix.driveC() / "dup" / "b");
    fs::remove(prefix.driveC() / "dup" / "b");
    fs::create_directories(prefix.driveC() / "dup" / "b_");
    EXPECT_EQ(drives.Resolve("C:\\dup\\b").native.filename(), "B");
}

TEST_F(DriveMapTest, MapsNativeFoldersBackToDosPaths) {
    DriveMap drives(prefix.path());
    EXPECT_EQ(drives.FromNative(prefix.driveC() / "Sega" / "Genem")->DosText(), "C:\\Sega\\Genem");
    EXPECT_EQ(drives.FromNative(prefix.driveC())->DosText(), "C:\\");
    EXPECT_EQ(drives.FromNative(roms / "Megadrive")->DosText(), "D:\\Megadrive");
    EXPECT_EQ(drives.FromNative("/usr/share")->DosText(), "Z:\\usr\\share");
    EXPECT_EQ(drives.FromNative("/")->DosText(), "Z:\\");
}

TEST_F(DriveMapTest, CurrentDirectoriesAreKeptPerDrive) {
    fs::current_path(prefix.driveC() / "Sega");
    LinuxHost host({prefix.path(), std::nullopt, nullptr, {}});
    EXPECT_EQ(host.CurrentDirectory(), "C:\\Sega");

    host.ChangeDirectory("D:\\MEGADRIVE\\SONIC");
    EXPECT_EQ(host.CurrentDirectory(), "C:\\Sega") << "changing D:'s directory keeps drive C:";
    host.ChangeDrive("d:");
    EXPECT_EQ(host.CurrentDirectory(), "D:\\Megadrive\\Sonic");
    host.ChangeDrive("C");
    EXPECT_EQ(host.CurrentDirectory(), "C:\\Sega");
    host.ChangeDirectory("\\");
    EXPECT_EQ(host.CurrentDirectory(), "C:\\");

    EXPECT_THROW(host.ChangeDirectory("C:\\NOWHERE"), HostError);
    EXPECT_EQ(host.CurrentDirectory(), "C:\\");
}

TEST_F(DriveMapTest, MissingAndDanglingDrivesAreUnavailable) {
    prefix.AddDrive('E', prefix.path() / "unplugged");
    LinuxHost host({prefix.path(), std::nullopt, nullptr, {}});
    for (const char* drive : {"q:", "E:"}) {
        try {
            host.ChangeDrive(drive);
            ADD_FAILURE() << drive << " should be unavailable";
        } catch (const HostError& error) {
            EXPECT_EQ(error.code(), 68) << drive;
        }
    }
    try {
        host.FindFirstFile("E:\\*.*");
        ADD_FAILURE() << "a search on a dangling drive should fail";
    } catch (const HostError& error) {
        EXPECT_EQ(error.code(), 68);
    }
    EXPECT_EQ(host.CurrentDirectory(), "C:\\");
}

TEST(DriveMapDefaults, CreatesDriveCAndZOnFirstUse) {
    TempPrefix scratch;
    const fs::path fresh = scratch.path() / "fresh";
    DriveMap drives(fresh);
    EXPECT_EQ(fs::read_symlink(fresh / "dosdevices" / "c:"), "../drive_c");
    EXPECT_EQ(fs::read_symlink(fresh / "dosdevices" / "z:"), "/");
    EXPECT_TRUE(fs::is_directory(fresh / "drive_c"));
    EXPECT_EQ(drives.Letters(), (std::vector<char>{'C', 'Z'}));
}

TEST(DriveMapDefaults, AMissingCIsMadeAgainWhileARemovedZStaysRemoved) {
    TempPrefix scratch;
    struct Case {
        const char* what;
        std::vector<std::string> entries;  // what dosdevices holds before the start
        std::vector<char> letters;         // the drives after it
    };
    const Case cases[] = {
        {"made by hand with only D:", {"d:"}, {'C', 'D'}},
        {"C: removed", {"z:"}, {'C', 'Z'}},
        {"empty", {}, {'C'}},
    };
    const fs::path roms = scratch.path() / "roms";
    fs::create_directories(roms);
    for (const Case& c : cases) {
        const fs::path prefix = scratch.path() / c.what;
        fs::create_directories(prefix / "dosdevices");
        for (const std::string& entry : c.entries)
            fs::create_directory_symlink(entry == "z:" ? fs::path("/") : roms,
                                         prefix / "dosdevices" / entry);
        DriveMap drives(prefix);
        EXPECT_EQ(drives.Letters(), c.letters) << c.what;
        EXPECT_EQ(fs::read_symlink(prefix / "dosdevices" / "c:"), "../drive_c") << c.what;
        EXPECT_TRUE(fs::is_directory(prefix / "drive_c")) << c.what;
        EXPECT_EQ(drives.DriveRoot('C'), fs::canonical(prefix / "drive_c")) << c.what;
    }
    // A C: of the user's own, even one whose disk is unplugged, is left as it is.
    const fs::path own = scratch.path() / "own";
    fs::create_directories(own / "dosdevices");
    fs::create_directory_symlink(scratch.path() / "unplugged", own / "dosdevices" / "c:");
    DriveMap drives(own);
    EXPECT_EQ(fs::read_symlink(own / "dosdevices" / "c:"), scratch.path() / "unplugged");
    EXPECT_FALSE(fs::exists(own / "drive_c"));
}

}  // namespace
}  // namespace cartivo::host
