// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "host/host_error.h"
#include "host/linux/linux_host.h"
#include "host/linux/program_start.h"
#include "tests/support/temp_prefix.h"

namespace fs = std::filesystem;

namespace cartivo::host {
namespace {

using test::TempPrefix;
using test::WriteFile;

// Checks, on real folders and links in a temporary prefix, how DOS paths lead to native files and
// back, and then which prefixes are accepted at start-up and where the default one lies. The
// fixture lays out mixed-case folders on C: and D: before a test body runs, and the tests look at
// them through DriveMap directly or through LinuxHost, which takes the same prefix. Refusals
// arrive as HostError, and several tests also look at the disk afterwards to see that nothing was
// made. Some tests change state of the whole process, such as the current directory, the umask or
// environment variables. Cases that must give a folder or a process to another user run only as
// root.
class DriveMapTest : public ::testing::Test {
protected:
    // googletest builds a new fixture object for each TEST_F, so folders that one test adds,
    // removes or spoils are not seen by the next. The mixed case on disk matters: queries in
    // capitals can only succeed by ignoring case.
    DriveMapTest() {
        fs::create_directories(prefix.driveC() / "Sega" / "Genem");
        WriteFile(prefix.driveC() / "Sega" / "Genem" / "genem.exe", "x");
        fs::create_directories(prefix.driveC() / "roms");
        roms = prefix.AddDrive('D');
        fs::create_directories(roms / "Megadrive" / "Sonic");
    }

    TempPrefix prefix;
    // The native folder that D: leads to; expected paths on D: are built from it.
    fs::path roms;
};

TEST_F(DriveMapTest, ResolvesDosPathsToNativeFiles) {
    DriveMap drives(prefix.path());
    // These two calls set the starting points for the relative rows below. C: stays the current
    // drive although D: is named last, so "GENEM\\GENEM.EXE" starts from C:\Sega while "D:SONIC"
    // starts from D:\Megadrive.
    drives.ChangeDirectory("C:\\SEGA");
    drives.ChangeDirectory("D:\\MEGADRIVE");
    const fs::path c = prefix.driveC();
    struct Case {
        const char* dos;
        fs::path native;
    };
    // Parts that exist take their spelling from the disk, and parts that don't keep the one typed:
    // "..\\ROMS\\.\\new.bin" climbs from Sega to the root, finds roms and keeps new.bin. Going up
    // from the root stays at the root, so "C:\\..\\..\\ROMS" is still roms, and a doubled
    // backslash counts as one.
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
        // The expected paths are spelled from the prefix's own path, so the resolved path goes
        // through NameOf before the two are compared.
        EXPECT_EQ(drives.NameOf(drives.Resolve(test.dos).native), test.native) << test.dos;
    }
}

TEST_F(DriveMapTest, TakesTheFirstSpellingInByteOrder) {
    // Both spellings exist side by side, which needs a case-sensitive file system. "B" (0x42)
    // sorts before "b" (0x62), yet the query "b" gets "b": an exact spelling goes before byte
    // order.
    fs::create_directories(prefix.driveC() / "dup" / "b");
    fs::create_directories(prefix.driveC() / "dup" / "B");
    DriveMap drives(prefix.path());
    EXPECT_EQ(drives.NameOf(drives.Resolve("C:\\DUP\\b").native), prefix.driveC() / "dup" / "b");
    fs::remove(prefix.driveC() / "dup" / "b");
    // With "b" gone, only "B" equals the query when case is ignored; "b_" merely begins with it
    // and must not be taken. The same DriveMap answers both times, so a result kept from before
    // the removal would show up here.
    fs::create_directories(prefix.driveC() / "dup" / "b_");
    EXPECT_EQ(drives.Resolve("C:\\dup\\b").native.filename(), "B");
}

// The launcher shows a native name that is not UTF-8 as its Windows-1252 reading, and that
// text leads back to the very file; names in UTF-8 match as they always did.
TEST_F(DriveMapTest, ANameThatIsNotUtf8IsFoundByItsWindows1252Reading) {
    // A lone 0xE9 followed by a dot is not valid UTF-8; in Windows-1252 it is é, which UTF-8
    // writes as C3 A9.
    WriteFile(roms / "caf\xE9.bin", "latin-1 name");
    // The literal is split after \x8A because a hex escape takes in all hex digits that follow,
    // and the "ea" of "ega" would be read as part of it. 0x8A is Š in Windows-1252 but a control
    // character in Latin-1, so this name tells the two readings apart.
    WriteFile(roms / "R\xE9tro" /
                  "\x8A"
                  "ega.md",
              "latin-1 folder");
    // This name and the next both read as "Pokémon.md". For a query in capitals neither is exact,
    // and byte order decides: C3 comes before E9, so the UTF-8 name is taken.
    WriteFile(roms / "Pok\xC3\xA9mon.md", "utf-8 name");
    WriteFile(roms / "Pok\xE9mon.md", "latin-1 twin");
    WriteFile(roms / "Caf\xC3\xA9.smd", "utf-8, never read as Windows-1252");
    DriveMap drives(prefix.path());
    struct Case {
        const char* dos;
        fs::path native;
    };
    // The last row finds nothing, so its expected path is simply the typed name, as for any
    // missing file. If valid UTF-8 names were also given a Windows-1252 reading, that row would
    // wrongly lead to the .smd file written above.
    const Case cases[] = {
        {"D:\\caf\xC3\xA9.bin", roms / "caf\xE9.bin"},
        {"D:\\CAF\xC3\xA9.BIN", roms / "caf\xE9.bin"},
        {"D:\\caf\xE9.bin", roms / "caf\xE9.bin"},  // the native bytes themselves
        {"D:\\CAF\xE9.BIN", roms / "caf\xE9.bin"},
        {"D:\\r\xC3\xA9tro\\\xC5\xA0"
         "EGA.MD",
         roms / "R\xE9tro" /
             "\x8A"
             "ega.md"},
        // The exact spelling first, then the first match in byte order: the UTF-8 name.
        {"D:\\Pok\xC3\xA9mon.md", roms / "Pok\xC3\xA9mon.md"},
        {"D:\\POK\xC3\xA9MON.MD", roms / "Pok\xC3\xA9mon.md"},
        {"D:\\Pok\xE9mon.md", roms / "Pok\xE9mon.md"},
        // "CafÃ©.smd" is what the UTF-8 bytes would read as in Windows-1252: no such file.
        {"D:\\Caf\xC3\x83\xC2\xA9.smd", roms / "Caf\xC3\x83\xC2\xA9.smd"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(drives.NameOf(drives.Resolve(c.dos).native), c.native) << c.dos;

    LinuxHost host({prefix.path(), std::nullopt});
    // The search answers with the bytes of the name on disk, not with the UTF-8 spelling it was
    // asked for.
    EXPECT_EQ(host.FindFirstFile("D:\\caf\xC3\xA9.bin"), "caf\xE9.bin");
    EXPECT_EQ(host.ReadTextFile("D:\\R\xC3\xA9TRO\\\xC5\xA0"
                                "ega.md"),
              std::vector<std::string>{"latin-1 folder"});
    // Two different byte strings, the UTF-8 reading and the raw name, must count as one file.
    EXPECT_TRUE(host.SameFile("D:\\caf\xC3\xA9.bin", "D:\\caf\xE9.bin"));
}

TEST_F(DriveMapTest, MapsNativeFoldersBackToDosPaths) {
    DriveMap drives(prefix.path());
    // Z: leads to the native root, so these folders could also be written as Z: paths; the drive
    // whose own folder holds them is preferred. Only what no other drive holds, such as
    // /usr/share, falls to Z:. A drive's root keeps its trailing backslash.
    EXPECT_EQ(drives.FromNative(prefix.driveC() / "Sega" / "Genem")->DosText(), "C:\\Sega\\Genem");
    EXPECT_EQ(drives.FromNative(prefix.driveC())->DosText(), "C:\\");
    EXPECT_EQ(drives.FromNative(roms / "Megadrive")->DosText(), "D:\\Megadrive");
    EXPECT_EQ(drives.FromNative("/usr/share")->DosText(), "Z:\\usr\\share");
    EXPECT_EQ(drives.FromNative("/")->DosText(), "Z:\\");
}

TEST_F(DriveMapTest, CurrentDirectoriesAreKeptPerDrive) {
    // Must come before the host is built: the host takes its first drive and directory from the
    // process's current directory.
    fs::current_path(prefix.driveC() / "Sega");
    LinuxHost host({prefix.path(), std::nullopt});
    EXPECT_EQ(host.CurrentDirectory(), "C:\\Sega");

    // Naming another drive stores a directory for that drive without switching to it; ChangeDrive
    // then brings the stored one back. The directory is reported in the spelling on disk, not in
    // the capitals typed.
    host.ChangeDirectory("D:\\MEGADRIVE\\SONIC");
    EXPECT_EQ(host.CurrentDirectory(), "C:\\Sega") << "changing D:'s directory keeps drive C:";
    host.ChangeDrive("d:");
    EXPECT_EQ(host.CurrentDirectory(), "D:\\Megadrive\\Sonic");
    host.ChangeDrive("C");
    EXPECT_EQ(host.CurrentDirectory(), "C:\\Sega");
    // A lone backslash means the root of the current drive, here C:.
    host.ChangeDirectory("\\");
    EXPECT_EQ(host.CurrentDirectory(), "C:\\");

    // A refused change must leave the directory as it was, which the next line checks.
    EXPECT_THROW(host.ChangeDirectory("C:\\NOWHERE"), HostError);
    EXPECT_EQ(host.CurrentDirectory(), "C:\\");
}

TEST_F(DriveMapTest, MissingAndDanglingDrivesAreUnavailable) {
    // E: has an entry whose target does not exist, while Q: has no entry at all. Both must end in
    // the same error code.
    prefix.AddDrive('E', prefix.path() / "unplugged");
    LinuxHost host({prefix.path(), std::nullopt});
    for (const char* drive : {"q:", "E:"}) {
        try {
            host.ChangeDrive(drive);
            ADD_FAILURE() << drive << " should be unavailable";
        } catch (const HostError& error) {
            EXPECT_EQ(error.code(), 68) << drive;
        }
    }
    try {
        // A search on such a drive has to report the drive itself; an empty result would look like
        // a drive without files.
        host.FindFirstFile("E:\\*.*");
        ADD_FAILURE() << "a search on a dangling drive should fail";
    } catch (const HostError& error) {
        EXPECT_EQ(error.code(), 68);
    }
    // Neither the refused drive changes nor the failed search moved the host off C:.
    EXPECT_EQ(host.CurrentDirectory(), "C:\\");
}

TEST(DriveMapDefaults, CreatesDriveCAndZOnFirstUse) {
    TempPrefix scratch;
    // The folder does not exist yet; building the DriveMap alone has to make it and its drives.
    const fs::path fresh = scratch.path() / "fresh";
    DriveMap drives(fresh);
    // The link is relative to dosdevices, so C: still leads to the right drive_c after the whole
    // prefix is moved or renamed.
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
    // A dosdevices folder that already exists means this is not the first use, so only C: is
    // added. Even the empty one ends with just C:, without the Z: that a new prefix gets.
    const Case cases[] = {
        {"made by hand with only D:", {"d:"}, {'C', 'D'}},
        {"C: removed", {"z:"}, {'C', 'Z'}},
        {"empty", {}, {'C'}},
    };
    const fs::path roms = scratch.path() / "roms";
    fs::create_directories(roms);
    for (const Case& c : cases) {
        // The row's label doubles as its folder name, so labels must differ or rows would share a
        // prefix.
        const fs::path prefix = scratch.path() / c.what;
        fs::create_directories(prefix / "dosdevices");
        for (const std::string& entry : c.entries)
            fs::create_directory_symlink(entry == "z:" ? fs::path("/") : roms,
                                         prefix / "dosdevices" / entry);
        DriveMap drives(prefix);
        EXPECT_EQ(drives.Letters(), c.letters) << c.what;
        EXPECT_EQ(fs::read_symlink(prefix / "dosdevices" / "c:"), "../drive_c") << c.what;
        EXPECT_TRUE(fs::is_directory(prefix / "drive_c")) << c.what;
        EXPECT_EQ(drives.RealRoot('C'), fs::canonical(prefix / "drive_c")) << c.what;
    }
    // A C: of the user's own, even one whose disk is unplugged, is left as it is.
    const fs::path own = scratch.path() / "own";
    // The c: entry exists although its target doesn't. A check that followed the link would take
    // C: for missing and replace it, so the entry itself has to be looked at.
    fs::create_directories(own / "dosdevices");
    fs::create_directory_symlink(scratch.path() / "unplugged", own / "dosdevices" / "c:");
    DriveMap drives(own);
    EXPECT_EQ(fs::read_symlink(own / "dosdevices" / "c:"), scratch.path() / "unplugged");
    EXPECT_FALSE(fs::exists(own / "drive_c"));
}

}  // namespace
}  // namespace cartivo::host

namespace cartivo::host {
namespace {

// Whoever may write into the prefix decides what the drives hold and which files Quit
// deletes: a prefix folder that another user owns or may write into is refused by name.
TEST_F(DriveMapTest, APrefixThatOthersOwnOrMayWriteIsRefusedByName) {
    const fs::path devices = prefix.path() / "dosdevices";
    const fs::path driveC = prefix.driveC();
    // Each row spoils one folder of the shared prefix; "says" is the part of the message that
    // tells what is wrong with it.
    struct Case {
        const char* what;
        fs::path folder;
        std::function<void(const fs::path&)> spoil;
        const char* says;
    };
    const auto mode = [](fs::perms perms) {
        return [perms](const fs::path& folder) { fs::permissions(folder, perms); };
    };
    // A failed ASSERT returns only from this lambda, not from the test, so the loop would go on
    // with an unspoiled folder and report that the prefix was used.
    const auto owner = [](const fs::path& folder) {
        ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
    };
    const fs::perms open = fs::perms::all;
    const fs::perms groupWrite = fs::perms::owner_all | fs::perms::group_all |
                                 fs::perms::others_read | fs::perms::others_exec;
    const Case cases[] = {
        {"prefix 0777", prefix.path(), mode(open), "mode 0777"},
        {"prefix 0775", prefix.path(), mode(groupWrite), "mode 0775"},
        {"prefix of nobody", prefix.path(), owner, "another user (uid 65534)"},
        {"dosdevices 0777", devices, mode(open), "mode 0777"},
        {"dosdevices of nobody", devices, owner, "another user"},
        {"drive_c 0777", driveC, mode(open), "mode 0777"},
        {"drive_c of nobody", driveC, owner, "another user"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The rows that change the owner are recognised by their expected text, so a new row of
        // that kind must also say "another user" to be skipped without root.
        if (std::string(c.says).find("another user") != std::string::npos && ::geteuid() != 0)
            continue;  // only root can give a folder away
        // All rows work on the same prefix, so owner and mode are noted here and put back at the
        // end of the row; otherwise a later row could be refused for an earlier row's reason.
        struct stat before {};
        ASSERT_EQ(::stat(c.folder.c_str(), &before), 0);
        c.spoil(c.folder);
        try {
            LinuxHost host({prefix.path(), std::nullopt});
            ADD_FAILURE() << "the prefix was used";
        } catch (const HostError& error) {
            const std::string text = error.what();
            // The message has to name the spoiled folder itself, the reason, and the variable with
            // which another prefix can be chosen.
            EXPECT_NE(text.find(c.folder.string()), std::string::npos) << text;
            EXPECT_NE(text.find(c.says), std::string::npos) << text;
            EXPECT_NE(text.find("CARTIVO_PREFIX"), std::string::npos) << text;
        }
        ASSERT_EQ(::chown(c.folder.c_str(), before.st_uid, before.st_gid), 0);
        // st_mode also holds the file type; the mask keeps just the permission, sticky and set-id
        // bits.
        fs::permissions(c.folder, static_cast<fs::perms>(before.st_mode & 07777));
    }
    // With everything put back the prefix is accepted again, so the refusals above came from the
    // spoiled folders and not from the fixture.
    EXPECT_NO_THROW(LinuxHost({prefix.path(), std::nullopt}));
}

// Whoever may rename a folder on the way to the prefix could put a prefix of their own in its
// place, with their own programs on C:.
TEST(PrefixPassageTest, APrefixBelowAFolderThatOthersMayChangeIsRefused) {
    TempPrefix base;
    struct Case {
        const char* what;
        fs::perms mode;
        uid_t owner;
        const char* says;  // nothing when the prefix is taken
    };
    // fs::perms::all covers the nine read, write and execute bits and not the sticky one, which is
    // added separately below.
    const fs::perms open = fs::perms::all;
    const fs::perms sticky = fs::perms::all | fs::perms::sticky_bit;
    const fs::perms usual = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec;
    const uid_t self = ::geteuid();
    // In a sticky folder, entries can be renamed only by their owner, the folder's owner or root,
    // so one of our own that is open to all is accepted, much like /tmp. Another user's is refused
    // even when sticky, since its owner can still rename what is inside. Root's folder is
    // accepted; that row runs only when the test itself is root.
    const Case cases[] = {
        {"open to all", open, self, "may write into"},
        {"group may write", usual | fs::perms::group_write, self, "(mode 0775)"},
        {"sticky and open to all", sticky, self, nullptr},
        {"of another user", usual, 65534, "another user (uid 65534)"},
        {"of another user, sticky", sticky, 65534, "another user (uid 65534)"},
        {"of root", usual, 0, nullptr},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.owner != self && ::geteuid() != 0)
            continue;  // only root can give a folder away
        const fs::path outer = base.path() / ("outer" + std::to_string(++number));
        // The spoiled folder is two levels above the prefix, and "between" stays ordinary, so
        // looking at the direct parent alone would not be enough.
        const fs::path prefix = outer / "between" / "cartivo";
        // The folders are made first, while outer still has its usual owner and mode.
        fs::create_directories(prefix);
        ASSERT_EQ(::chown(outer.c_str(), c.owner, c.owner), 0);
        fs::permissions(outer, c.mode);
        try {
            LinuxHost host({prefix, std::nullopt});
            // Getting this far means the prefix was accepted, which is right only for rows without
            // an expected text; the catch below checks the reverse.
            EXPECT_EQ(c.says, nullptr) << "the prefix was used";
        } catch (const HostError& error) {
            ASSERT_NE(c.says, nullptr) << error.what();
            const std::string text = error.what();
            EXPECT_EQ(error.number(), HostErrorNumber::PermissionDenied);
            EXPECT_NE(text.find(prefix.string()), std::string::npos) << text;
            // The space matters: the prefix's path begins with outer's path, so without it the
            // mention of the prefix alone would satisfy this check.
            EXPECT_NE(text.find(outer.string() + " "), std::string::npos) << text;
            EXPECT_NE(text.find(c.says), std::string::npos) << text;
            EXPECT_FALSE(fs::exists(prefix / "dosdevices")) << "something was made in it";
        }
        fs::permissions(outer, fs::perms::owner_all);
    }
}

// Once taken, the prefix is reached through the folder that was checked: a folder put in its
// place under its name later (by root, or by its owner) is never used.
TEST(PrefixPassageTest, APrefixRenamedAndReplacedWhileInUseIsStillTheOneChecked) {
    TempPrefix base;
    const fs::path record = base.path() / "who.txt";
    // Both prefixes get the same layout and a script under the same DOS name. Each script writes
    // its own owner word to the one record file, so the file's content tells which of the two ran.
    const auto makePrefix = [&](const fs::path& prefix, const std::string& owner) {
        fs::create_directories(prefix / "dosdevices");
        fs::create_directories(prefix / "drive_c" / "SEGA" / "GENESIS");
        fs::create_directory_symlink("../drive_c", prefix / "dosdevices" / "c:");
        test::WriteScript(prefix / "drive_c" / "SEGA" / "GENESIS" / "GENEM.EXE",
                          "printf " + owner + " > '" + record.string() + "'\n");
    };
    const fs::path victim = base.path() / "victim";
    const fs::path attacker = base.path() / "attacker";
    makePrefix(victim, "victim");
    makePrefix(attacker, "attacker");
    // The host is built while the name still leads to the first prefix; the renaming has to come
    // after this check.
    LinuxHost host({victim, std::vector<fs::path>{}});

    const fs::path moved = base.path() / "moved";
    // From here on the old name leads to the other prefix, and the checked folder is found only
    // under "moved".
    fs::rename(victim, moved);
    fs::create_directory_symlink(attacker, victim);

    host.ChangeDirectory("C:\\SEGA\\GENESIS");
    const int task = host.StartProgram("GENEM.EXE", WindowStyle::Normal, ErrorOutput::Inherit,
                                       TaskFollowUp::Awaited);
    // The script runs as a separate process, so its record can be read only after the task has
    // ended.
    ASSERT_TRUE(host.WaitForTask(task, std::chrono::seconds(10)));
    EXPECT_EQ(test::ReadFile(record), "victim");
    // The reported path follows the folder to its new name instead of repeating the one given at
    // the start.
    EXPECT_EQ(host.drives().prefix(), moved);
    EXPECT_EQ(host.drives().EntryOf('C'), moved / "dosdevices" / "c:");

    host.WriteTextFile("C:\\NOTE.TXT", {"mine"});
    EXPECT_TRUE(fs::exists(moved / "drive_c" / "NOTE.TXT"));
    // The lock file lies in the prefix's own folder, not on C:. The lock is kept in a variable so
    // that it is still held while the file is looked for.
    const std::unique_ptr<HostLock> lock = host.TryLock("CV.TMP", "");
    EXPECT_TRUE(lock);
    EXPECT_TRUE(fs::exists(moved / "CV.TMP.lock"));
    EXPECT_FALSE(fs::exists(attacker / "drive_c" / "NOTE.TXT"));
    EXPECT_FALSE(fs::exists(attacker / "CV.TMP.lock"));
}

// Nothing is made in a prefix that another user made first.
TEST(DefaultPrefixTest, ANewPrefixIsMadeOnlyInAFolderOfOurOwn) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a folder to another user";
    TempPrefix base;
    const fs::path planted = base.path() / "planted";
    fs::create_directories(planted);
    ASSERT_EQ(::chown(planted.c_str(), 65534, 65534), 0);
    EXPECT_THROW(DriveMap{planted}, HostError);
    // The owner has to be checked before dosdevices or drive_c is made.
    EXPECT_TRUE(fs::is_empty(planted));

    const fs::path fresh = base.path() / "new" / "cartivo";
    ::umask(0);
    DriveMap drives(fresh);
    ::umask(022);
    // The umask was 0 while these were made, so no write bit was masked off for us; group and
    // others lack it only because the code asks for narrower modes.
    for (const fs::path& folder : {fresh, fresh / "dosdevices", fresh / "drive_c"}) {
        EXPECT_EQ(
            fs::status(folder).permissions() & (fs::perms::group_write | fs::perms::others_write),
            fs::perms::none)
            << folder << ": made by us, so writable by us alone whatever the umask";
    }
}

// Restores the environment variables a test changed.
class Environment {
public:
    // A null value removes the variable.
    void Set(const char* name, const char* value) {
        // Only the first change to a name saves its value. XDG_DATA_HOME is set three times in the
        // next test, and saving again would restore a test value instead of the original.
        if (!saved_.contains(name)) {
            const char* old = std::getenv(name);
            // Copied into a string because a later setenv or unsetenv may invalidate the pointer
            // from getenv.
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    ~Environment() {
        for (const auto& [name, value] : saved_)
            value ? ::setenv(name.c_str(), value->c_str(), 1) : ::unsetenv(name.c_str());
    }

private:
    // An empty optional means the variable was not set at all, which differs from being set to an
    // empty text.
    std::map<std::string, std::optional<std::string>> saved_;
};

TEST(DefaultPrefixTest, WithoutHomeTheUserDatabaseGivesItAndARelativeDataHomeIsIgnored) {
    Environment environment;
    // Cleared so that a prefix set in the environment the tests run in cannot decide the results.
    environment.Set("CARTIVO_PREFIX", nullptr);
    environment.Set("XDG_DATA_HOME", "relative/data");
    environment.Set("HOME", "/home/someone");
    EXPECT_EQ(DriveMap::DefaultPrefix(), "/home/someone/.local/share/cartivo");
    // An absolute data folder goes before HOME, which is still set here.
    environment.Set("XDG_DATA_HOME", "/data");
    EXPECT_EQ(DriveMap::DefaultPrefix(), "/data/cartivo");
    environment.Set("XDG_DATA_HOME", nullptr);
    environment.Set("HOME", nullptr);
    const struct passwd* user = ::getpwuid(::getuid());
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(DriveMap::DefaultPrefix(), fs::path(user->pw_dir) / ".local/share/cartivo")
        << "never a shared folder such as /tmp";
}

// A user the user database does not know, without HOME, is told what to set; the check runs
// in a child, which alone takes that user's id.
// The menu entry's launcher names the prefix and asks for C:\: the program enters it through
// the prefix it checked, and in a prefix it refuses nothing is made.
TEST(DefaultPrefixTest, StartingInDriveCEntersTheCheckedPrefixOrMakesNothing) {
    TempPrefix base;
    Environment environment;
    environment.Set(kStartInDriveC, "1");
    const fs::path fresh = base.path() / "home" / "cartivo";
    // The process starts somewhere else, so being in drive_c afterwards can only come from the
    // host's constructor.
    fs::create_directories(base.path() / "elsewhere");
    fs::current_path(base.path() / "elsewhere");
    {
        LinuxHost host({fresh, std::nullopt});
        EXPECT_EQ(host.CurrentDirectory(), "C:\\");
        // Compared by file identity rather than spelling, as the prefix may be entered by another
        // path than the one written here.
        EXPECT_TRUE(fs::equivalent(fs::current_path(), fresh / "drive_c"));
        const std::vector<std::string> variables = ChildEnvironment(std::nullopt, fresh);
        EXPECT_EQ(std::count_if(variables.begin(), variables.end(),
                                [](const std::string& variable) {
                                    return variable.starts_with(kStartInDriveC);
                                }),
                  0)
            << "a started program starts where it is told";
    }
    const fs::path shared = base.path() / "shared";
    fs::create_directories(shared);
    fs::permissions(shared, fs::perms::all);
    // The first host left the process inside drive_c; this gives the refused start a known place
    // that it must not leave.
    fs::current_path(base.path() / "elsewhere");
    EXPECT_THROW(LinuxHost({shared / "cartivo", std::nullopt}), HostError);
    EXPECT_TRUE(fs::is_empty(shared));
    EXPECT_TRUE(fs::equivalent(fs::current_path(), base.path() / "elsewhere"));
}

TEST(DefaultPrefixTest, WithNoHomeAtAllStartUpSaysToSetHomeOrThePrefix) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can take the id of a user the user database does not know";
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    const pid_t child = ::fork();
    // Giving up root with setuid cannot be undone, hence the child. It uses no test macros,
    // because failures noted in its copy of the process would never reach the parent; it sends
    // back plain text instead.
    if (child == 0) {
        ::close(pipeEnds[0]);
        ::unsetenv("HOME");
        ::unsetenv("CARTIVO_PREFIX");
        ::unsetenv("XDG_DATA_HOME");
        // Sent unchanged if the host starts after all, so that the parent's check fails with a
        // readable reason.
        std::string said = "no refusal";
        if (::setuid(54321) != 0) {
            said = "setuid failed";
        } else {
            try {
                LinuxHost host({{}, std::nullopt});
            } catch (const HostError& error) {
                said = error.what();
            }
        }
        [[maybe_unused]] auto written = ::write(pipeEnds[1], said.data(), said.size());
        ::_exit(0);
    }
    ::close(pipeEnds[1]);
    std::string said;
    char buffer[512];
    // read returns 0 only once no write end is open, so the parent has to close its own before
    // this loop or it would wait forever.
    for (ssize_t count; (count = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        said.append(buffer, static_cast<std::size_t>(count));
    ::close(pipeEnds[0]);
    ::waitpid(child, nullptr, 0);
    EXPECT_NE(said.find("Set HOME, or set CARTIVO_PREFIX"), std::string::npos) << said;
}

}  // namespace
}  // namespace cartivo::host
