// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Run cases that hold on every host, each run on the fake host and on the real one: the
// suite is instantiated once per test program, for the host that program tests.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "launch/launcher.h"

namespace cartivo::test {

// The Launcher parameter brings the host, the boxes, the controls and the checks that differ
// between hosts, such as ExpectStartCount and TakeLastRun. It is a dependent base, so its members
// are found only through this->.
template <typename Launcher>
class RunCases : public ::testing::Test, public Launcher {
protected:
    // This choice adds no flag to the command line, whereas "2 - Japanese text in game" adds
    // -japan. The argument lists expected below rely on it.
    RunCases() { this->controls.language = "1 - USA text in game"; }

    // The directory is the typed path up to and including its last backslash, or empty for a bare
    // name. A failed ASSERT leaves only this helper, so it guards the reads of shown[0] but does
    // not end the calling test.
    void ExpectNotFound(const std::string& directory) {
        ASSERT_EQ(this->boxes.shown.size(), 1u);
        EXPECT_EQ(this->boxes.shown[0].text,
                  "GENEM.EXE or GENNEW.EXE Not found ! Check your path !\r" + directory);
        EXPECT_EQ(this->boxes.shown[0].style, 16);
        EXPECT_EQ(this->boxes.shown[0].title, "Where ?...");
        EXPECT_EQ(this->host.TaskCount(), 0u);
        EXPECT_EQ(this->host.CurrentDirectory(), "C:\\");
    }
};

TYPED_TEST_SUITE_P(RunCases);

TYPED_TEST_P(RunCases, StartsTheEmulatorByItsBareNameInItsOwnFolderAndNeverWatchesIt) {
    const struct {
        const char* folder;  // as spelt on the drive
        const char* file;
        const char* typed;
        const char* rebuilt;
    } cases[] = {
        {"C:\\sega\\genem", "genem.exe", "c:\\sega\\genem\\genem.exe",
         "c:\\sega\\genem\\genem.exe"},
        {"C:\\EMUS\\GENEM", "GENEM.EXE", "c:\\emus\\genem\\GENEM.EXE",
         "c:\\emus\\genem\\genem.exe"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        this->AddEmulator(c.folder, c.file);
        this->controls.emulatorPath = c.typed;
        this->controls.imagePath = "C:\\ROMS\\GAME.BIN";
        // Joypad is not among the boxes set, which is why -nojoy is expected. The flags come in an
        // order of their own: -z80 follows -frame although its box is set next to NoSound.
        this->controls.checks = {{launch::CheckBox::NoSound, 1}, {launch::CheckBox::Z80On, 1}};
        this->controls.language = "2 - Japanese text in game";
        this->controls.frames = 10;
        this->launcher.Run();
        EXPECT_TRUE(this->boxes.shown.empty());
        this->ExpectTheEmulatorStartedUnwatched();
        const EmulatorRun run = this->TakeLastRun(c.folder);
        EXPECT_EQ(run.name, "genem.exe") << "started by its bare name, not its full path";
        EXPECT_EQ(run.arguments,
                  (std::vector<std::string>{"-nosound", "-japan", "-frame", "10", "-z80", "-nojoy",
                                            "C:\\ROMS\\GAME.BIN"}));
        EXPECT_TRUE(run.inItsFolder);
        // Only the file name is lowered; the folder stays as typed. c:\emus\genem\GENEM.EXE
        // becomes c:\emus\genem\genem.exe, while the current directory is reported as the drive
        // spells it, C:\EMUS\GENEM.
        EXPECT_EQ(this->controls.emulatorPath, c.rebuilt);
        EXPECT_EQ(this->host.CurrentDirectory(), c.folder);
        this->ExpectChanges({});  // a native emulator opens the image where it is
        // A successful Run stays in the emulator's folder, so the next case has to be brought back
        // to the root.
        this->host.ChangeDirectory("C:\\");
    }
}

// The reason a start fails is the host's: a file that is no program on the real host, a
// failure the test asks for on the fake.
TYPED_TEST_P(RunCases, AFailedStartIsReportedAndEveryDriveIsPutBack) {
    this->AddUnstartableEmulator("C:\\EMU", "genem.exe");
    this->AddFolder("C:\\GAMES");
    this->AddDrive('D');
    this->AddFolder("D:\\WORK");
    // Each drive keeps a current directory of its own. The emulator is on C: while D: is current,
    // so a failed Run has two things to restore: the current drive, and the directory C: had
    // before.
    this->host.ChangeDirectory("C:\\GAMES");
    this->host.ChangeDirectory("D:\\WORK");
    this->host.ChangeDrive("D:");
    this->controls.emulatorPath = "C:\\EMU\\genem.exe";
    this->launcher.Run();
    ASSERT_EQ(this->boxes.shown.size(), 1u);
    EXPECT_EQ(this->boxes.shown[0].title, "Run");
    EXPECT_EQ(this->boxes.shown[0].style, 16);
    // rfind with position 0 tests for a prefix. The text after it is the host's own reason, which
    // ExpectUnstartableReason checks.
    EXPECT_EQ(this->boxes.shown[0].text.rfind("Cannot start genem.exe in C:\\EMU\\\r", 0), 0u)
        << this->boxes.shown[0].text;
    this->ExpectUnstartableReason(this->boxes.shown[0].text);
    EXPECT_EQ(this->host.CurrentDirectory(), "D:\\WORK");
    // CurrentDirectory tells of the current drive only, so C: must be made current before its
    // directory can be seen.
    this->host.ChangeDrive("C:");
    EXPECT_EQ(this->host.CurrentDirectory(), "C:\\GAMES") << "the emulator's drive is put back too";
}

TYPED_TEST_P(RunCases, EmulatorNamesMatchInAnyLetterCaseAndAreWrittenBackInLowerCase) {
    struct Case {
        const char* folder;
        const char* file;
        const char* rebuilt;
        const char* program;
    };
    const Case cases[] = {
        {"C:\\SEGA\\GENESIS", "GENEM.EXE", "C:\\SEGA\\GENESIS\\genem.exe", "genem.exe"},
        {"C:\\EMU\\NEW", "GENNEW.EXE", "C:\\EMU\\NEW\\gennew.exe", "gennew.exe"},
        {"C:\\EMU\\MIXED", "GenNew.Exe", "C:\\EMU\\MIXED\\gennew.exe", "gennew.exe"},
    };
    for (const Case& c : cases) {
        this->AddEmulator(c.folder, c.file);
        this->controls.emulatorPath = std::string(c.folder) + "\\" + c.file;
        this->controls.imagePath = "GAME.BIN";
        this->launcher.Run();
        EXPECT_TRUE(this->boxes.shown.empty()) << c.file;
        EXPECT_EQ(this->controls.emulatorPath, c.rebuilt);
        // One start is expected in every pass, not a running total over the cases.
        this->ExpectStartCount(1u);
        const EmulatorRun run = this->TakeLastRun(c.folder);
        EXPECT_EQ(run.name, c.program) << "started by its bare name, not its full path";
        // With no box set and the frames left alone, the flags are just -frame 2 and -nojoy.
        EXPECT_EQ(run.arguments, (std::vector<std::string>{"-frame", "2", "-nojoy", "GAME.BIN"}))
            << c.file;
        EXPECT_TRUE(run.inItsFolder) << c.file;
        EXPECT_EQ(this->host.CurrentDirectory(), std::string(c.folder))
            << "Run stays in its folder";
        this->host.ChangeDirectory("C:\\");
    }
}

TYPED_TEST_P(RunCases, AMissingOrUnknownEmulatorIsReportedAndNothingStarts) {
    // Both files exist, so they are turned down for their names. mygenem.exe ends in genem.exe,
    // which catches a comparison of the path's end instead of the whole file name.
    this->AddEmulator("C:\\EMU", "other.exe");
    this->AddEmulator("C:\\EMU", "mygenem.exe");
    // A folder can carry the right name too; only a file counts as the emulator.
    this->AddFolder("C:\\SEGA\\genem.exe");
    struct Case {
        const char* path;
        const char* directory;
    };
    const Case cases[] = {
        {"C:\\SEGA\\GENESIS\\genem.exe", "C:\\SEGA\\GENESIS\\"},
        {"C:\\SEGA\\genem.exe", "C:\\SEGA\\"},  // a folder of that name
        {"C:\\EMU\\other.exe", "C:\\EMU\\"},
        {"C:\\EMU\\mygenem.exe", "C:\\EMU\\"},
        {"genem.exe", ""},
        {"EMU\\genem.exe", "EMU\\"},
        {"\\\\server\\share\\genem.exe", "\\\\server\\share\\"},
        {"Q:\\genem.exe", "Q:\\"},
        {"x", ""},
    };
    for (const Case& c : cases) {
        // ExpectNotFound wants exactly one box, so those of the earlier cases must go first.
        this->boxes.shown.clear();
        this->controls.emulatorPath = c.path;
        this->launcher.Run();
        this->ExpectNotFound(c.directory);
        EXPECT_EQ(this->controls.emulatorPath, c.path) << "the path stays as typed";
    }
    this->ExpectNoRunIn("C:\\EMU");
    this->ExpectNothingStarted();
    this->ExpectChanges({});
    EXPECT_EQ(this->host.CurrentDirectory(), "C:\\");
}

// A search for the emulator that cannot look says why; a name there as written needs no
// listing, so the emulator starts from a folder that cannot be listed.
TYPED_TEST_P(RunCases, AnEmulatorThatCannotBeLookedForIsNotCalledMissing) {
    // What decides a case is whether file equals the last part of emulatorPath. GENEM.EXE on the
    // drive against a typed genem.exe can be matched only by listing the folder, so that case
    // fails; the other two are spelt alike and start.
    const struct {
        const char* name;
        const char* folder;
        const char* file;
        const char* emulatorPath;
        bool starts;
    } cases[] = {
        {"another spelling in a folder that cannot be listed", "C:\\EMU", "GENEM.EXE",
         "C:\\EMU\\genem.exe", false},
        {"the name as written in a folder that cannot be listed", "C:\\OWN", "genem.exe",
         "C:\\OWN\\genem.exe", true},
        {"the other emulator as written", "C:\\NEW", "gennew.exe", "C:\\NEW\\gennew.exe", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        this->AddEmulator(c.folder, c.file);
        const ChildReport report = this->RunWithAnUnlistableFolder(c.folder, c.emulatorPath);
        // The skip returns from the whole test, so the remaining cases are not tried either.
        if (report.notRun)
            GTEST_SKIP() << "needs a user whom file modes bind: " << *report.notRun;
        // A Run that starts the emulator stays in its folder; one that fails puts it back.
        const std::string left = std::string("path: ") + c.emulatorPath +
                                 "\ncurrent: " + (c.starts ? c.folder : "C:\\") + "\n";
        // The outcome comes back as text, and comparing all of it also rules out a box that was
        // not expected. For C:\OWN it is "path: C:\OWN\genem.exe", then "current: C:\OWN".
        if (c.starts) {
            EXPECT_EQ(report.report, left);
            this->ExpectStartCount(1u);
            const EmulatorRun run = this->TakeLastRun(c.folder);
            EXPECT_EQ(run.name, c.file) << "started by its bare name, not its full path";
            EXPECT_EQ(run.arguments, (std::vector<std::string>{"-frame", "2", "-nojoy"}))
                << "the emulator started";
            EXPECT_TRUE(run.inItsFolder);
        } else {
            // The box comes first in the report, as title, style and text, followed by the
            // unchanged path and the restored directory. The reason differs by host, so the type
            // parameter supplies it.
            EXPECT_EQ(report.report,
                      std::string("Where ?... (16): GENEM.EXE cannot be looked for at:\r") +
                          c.emulatorPath + "\r" +
                          TypeParam::UnlistableReason(c.folder, c.emulatorPath) + "\n" + left);
            this->ExpectNoRunIn(c.folder);
            this->ExpectNothingStarted();
        }
        this->host.ChangeDirectory("C:\\");
    }
}

TYPED_TEST_P(RunCases, AnEmptyEmulatorPathOpensTheSelectorAndStopsQuietly) {
    this->controls.emulatorPath = "";
    this->launcher.Run();
    // The whole log is compared, so Run may make no other logged call on the window after opening
    // the selector.
    EXPECT_EQ(this->controls.log, std::vector<std::string>{"ShowEmulatorSelector"});
    EXPECT_TRUE(this->boxes.shown.empty());
    EXPECT_EQ(this->host.TaskCount(), 0u);
    this->ExpectNothingStarted();
    this->ExpectChanges({});
}

// A new TYPED_TEST_P must be added here as well: googletest compares this list with the tests
// defined and aborts at start-up when they differ.
REGISTER_TYPED_TEST_SUITE_P(RunCases, StartsTheEmulatorByItsBareNameInItsOwnFolderAndNeverWatchesIt,
                            AFailedStartIsReportedAndEveryDriveIsPutBack,
                            EmulatorNamesMatchInAnyLetterCaseAndAreWrittenBackInLowerCase,
                            AMissingOrUnknownEmulatorIsReportedAndNothingStarts,
                            AnEmulatorThatCannotBeLookedForIsNotCalledMissing,
                            AnEmptyEmulatorPathOpensTheSelectorAndStopsQuietly);

}  // namespace cartivo::test
