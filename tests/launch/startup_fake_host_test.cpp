// SPDX-License-Identifier: GPL-3.0-or-later
#include "launch/settings_file.h"
#include "tests/launch/fake_launcher_fixture.h"
#include "tests/launch/startup_cases.h"

namespace cartivo::test {
namespace {

using host::HostErrorNumber;
using launch::CheckBox;

// Runs the shared start-up cases on the fake host, then stages failures by telling that host which
// operation on which path is to fail. A test prepares the disk, arms the failure, calls
// LoadSettings and often Quit, and then checks the boxes, the controls and the host's list of
// changes. Failures must be armed before the call they are to break. The rule behind many of the
// tests is that a settings file which could not be read or replaced keeps its bytes.
INSTANTIATE_TYPED_TEST_SUITE_P(FakeHost, StartupCases, FakeLauncher);

// Start-ups that only the fake host can stage: failures where the test asks for them, and the
// changes recorded.
class StartupOnFakeHost : public FakeLauncherTest {};

TEST_F(StartupOnFakeHost, AFileThatCannotBeMadeOrReadLeavesTheDefaultsAndSaysWhy) {
    struct Case {
        const char* name;
        Operation operation;
        bool fileThere;
        const char* said;
    };
    const Case cases[] = {
        {"full disk at the first start", Operation::Write, false, "Cannot create Cartivo.ini\r"},
        {"unreadable file", Operation::Read, true, "Cannot read Cartivo.ini\r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Everything is made anew for each case, so no box or change carries over. The order
        // matters: the host points to the boxes and the launcher refers to the host and the
        // controls, so those must be made first and destroyed last.
        ScriptedMessageBox shown;
        FakeHost machine(&shown);
        if (c.fileThere)
            machine.AddFile("C:\\CARTIVO.INI", "x\r\nD:\\EMU\\gennew.exe\r\n");
        // Both cases use the same error number, since only its way into the box matters; it
        // appears there as "error 61".
        machine.FailOn(c.operation, "C:\\CARTIVO.INI", HostErrorNumber::DiskFull);
        RecordingControls window;
        // The fake is passed twice because it plays both the host and the desktop.
        launch::Launcher started(machine, machine, window);
        ASSERT_TRUE(started.LoadSettings());
        ASSERT_GE(shown.shown.size(), 1u);
        // With no file, box 0 asks whether to create one and the failure comes as box 1; with a
        // file there is no question and the failure is box 0.
        const ShownBox& box = shown.shown[c.fileThere ? 0 : 1];
        EXPECT_EQ(box.title, "Cartivo.ini");
        EXPECT_EQ(box.style, host::box::StopIcon);
        EXPECT_EQ(box.text.rfind(c.said, 0), 0u) << box.text;
        EXPECT_NE(box.text.find("error 61"), std::string::npos) << "the host's reason is shown";
        EXPECT_EQ(window.emulatorPath, "C:\\SEGA\\GENESIS\\GENEM.EXE");
        EXPECT_EQ(window.frames, 2);
        // The failure does not end the program: LoadSettings returns true and the window opens
        // with the defaults.
        EXPECT_EQ(machine.endCount, 0);
        EXPECT_TRUE(machine.changes.empty()) << machine.changes.front();
    }
}

// Where start-up could not read a settings file that may be there, nothing is written: not at
// start-up, and not at Quit, which says why once OK quits and Cancel goes back.
TEST_F(StartupOnFakeHost, SettingsThatCouldNotBeReadAreLeftAsTheyAre) {
    // Emulator, language and frames all differ from the defaults, so defaults written over the
    // file would show.
    const char* const usersFile = "x\r\nD:\\EMU\\gennew.exe\r\n3 - E\r\n9\r\n";
    struct Case {
        const char* name;
        const char* fileName;
        Operation failing;
        const char* failingPath;
        const char* said;
    };
    const Case cases[] = {
        {"another spelling in a folder that cannot be listed", "C:\\GAMES\\CARTIVO.INI",
         Operation::List, "C:\\GAMES", "Cannot look for Cartivo.ini in C:\\GAMES\r"},
        {"a file that cannot be read", "C:\\GAMES\\Cartivo.ini", Operation::Read,
         "C:\\GAMES\\Cartivo.ini", "Cannot read Cartivo.ini\r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedMessageBox shown;
        FakeHost machine(&shown);
        machine.AddFile(c.fileName, usersFile);
        // Sets the start folder, which has to happen before LoadSettings. The boxes show C:\GAMES,
        // not the spelling used here.
        machine.ChangeDirectory("C:\\games");
        machine.FailOn(c.failing, c.failingPath, HostErrorNumber::PermissionDenied);
        RecordingControls window;
        launch::Launcher started(machine, machine, window);
        ASSERT_TRUE(started.LoadSettings());
        // The second box is the warning that the default emulator is missing.
        ASSERT_EQ(shown.shown.size(), 2u);
        EXPECT_EQ(shown.shown[0].title, "Cartivo.ini");
        EXPECT_EQ(shown.shown[0].style, host::box::StopIcon);
        EXPECT_EQ(shown.shown[0].text.rfind(c.said, 0), 0u) << shown.shown[0].text;
        EXPECT_NE(shown.shown[0].text.find("error 70"), std::string::npos) << shown.shown[0].text;
        EXPECT_NE(shown.shown[0].text.find(
                      "\rThe default settings are used, and Quit leaves Cartivo.ini as it is."),
                  std::string::npos)
            << shown.shown[0].text;
        EXPECT_EQ(window.emulatorPath, "C:\\SEGA\\GENESIS\\GENEM.EXE") << "the defaults";

        // Set only now, so that the boxes of start-up do not use them up: Cancel answers the first
        // Quit, OK the second.
        shown.answers = {host::box::PressedCancel, host::box::PressedOk};
        EXPECT_EQ(started.Quit(), launch::QuitOutcome::BackToWindow);
        EXPECT_EQ(started.Quit(), launch::QuitOutcome::Ended);
        // Two boxes from start-up and one from each Quit, so index 3 is the box that was answered
        // with OK.
        ASSERT_EQ(shown.shown.size(), 4u);
        EXPECT_EQ(shown.shown[3].title, "Quit");
        EXPECT_EQ(shown.shown[3].style, host::box::OkCancel + host::box::StopIcon);
        EXPECT_NE(shown.shown[3].text.find("Start-up did not read it, so Quit leaves it as it "
                                           "is:\r"),
                  std::string::npos)
            << shown.shown[3].text;
        EXPECT_EQ(machine.endCount, 1);
        EXPECT_TRUE(machine.changes.empty()) << machine.changes.front();
        EXPECT_EQ(machine.Content(c.fileName), usersFile);
    }
}

// A name that is there as written needs no listing: the folder may be entered but not read.
TEST_F(StartupOnFakeHost, ASettingsFileThereAsWrittenIsReadFromAFolderThatCannotBeListed) {
    host.AddFile("C:\\EMU\\genem.exe", "emulator");
    host.AddFile("C:\\Games\\Cartivo.ini", "x\r\nC:\\EMU\\genem.exe\r\n2 - J\r\n9\r\n");
    host.ChangeDirectory("C:\\GAMES");
    // Listing fails, yet no box appears and Quit can save, so neither step depends on it when the
    // name matches exactly.
    host.FailOn(Operation::List, "C:\\GAMES", HostErrorNumber::PermissionDenied);
    ASSERT_TRUE(launcher.LoadSettings());
    EXPECT_TRUE(boxes.shown.empty()) << boxes.shown.front().text;
    EXPECT_EQ(controls.frames, 9);
    EXPECT_EQ(launcher.Quit(), launch::QuitOutcome::Ended);
    EXPECT_EQ(host.changes, std::vector<std::string>{"write C:\\Games\\Cartivo.ini"});
}

// An emulator that cannot be looked for is said so, with the reason, not called missing.
TEST_F(StartupOnFakeHost, AnEmulatorInAFolderThatCannotBeListedIsNotCalledMissing) {
    host.AddFile("C:\\Cartivo.ini", "x\r\nC:\\EMU\\genem.exe\r\n");
    // Stored in upper case while the settings say genem.exe, so the lookup needs the listing that
    // fails below.
    host.AddFile("C:\\EMU\\GENEM.EXE", "emulator");
    host.FailOn(Operation::List, "C:\\EMU", HostErrorNumber::DeviceIoError);
    ASSERT_TRUE(launcher.LoadSettings());
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].title, "Check your config !");
    EXPECT_EQ(
        boxes.shown[0].text.rfind("GENEM.EXE cannot be looked for at:\rC:\\EMU\\genem.exe\r", 0),
        0u)
        << boxes.shown[0].text;
    EXPECT_NE(boxes.shown[0].text.find("error 57"), std::string::npos) << boxes.shown[0].text;
    EXPECT_NE(boxes.shown[0].text.find("\rEnter the good path in Genesis Cartivo !"),
              std::string::npos);
    // Advice about a drive would be wrong here: the drive is there and only the folder fails.
    EXPECT_EQ(boxes.shown[0].text.find("Connect the drive"), std::string::npos);
}

TEST_F(StartupOnFakeHost, ControlsAreSetInOrderAndQuitWritesThemBack) {
    host.AddFile("C:\\SEGA\\GENESIS\\GENEM.EXE", "emulator");
    host.AddFile("C:\\Cartivo.ini",
                 "anything\r\nC:\\SEGA\\GENESIS\\GENEM.EXE\r\n2 - Japanese text in game\r\n2\r\n"
                 "1\r\n1\r\n 1890\r\n-120\r\n1\r\n0\r\n1\r\n");
    ASSERT_TRUE(launcher.LoadSettings());
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(controls.log, (std::vector<std::string>{
                                "Frame=10", "Text4=C:\\SEGA\\GENESIS\\GENEM.EXE",
                                "Combo1=2 - Japanese text in game", "Frame=2", "Check0=1",
                                "Check1=1", "Position", "Check2=1", "Check3=0", "Check4=1"}));
    controls.frames = 77;
    // Joypad is the last line of the file, so the saved text must end in 0 where the loaded one
    // ended in 1.
    controls.checks[CheckBox::Joypad] = 0;
    EXPECT_EQ(launcher.Quit(), launch::QuitOutcome::Ended);
    EXPECT_EQ(host.endCount, 1);
    EXPECT_EQ(host.Content("C:\\CARTIVO.INI"),
              "[Genesis Cartivo for Windows 95 V1.3] by R.DORVANE\r\n"
              "C:\\SEGA\\GENESIS\\GENEM.EXE\r\n2 - Japanese text in game\r\n77\r\n1\r\n1\r\n"
              " 1890\r\n-120\r\n1\r\n0\r\n0\r\n");
    // The fake finds files whatever the case, as the read above shows, so the stored spelling
    // needs a check of its own.
    EXPECT_EQ(host.Entries("C:\\"), (std::vector<std::string>{"Cartivo.ini", "SEGA"}))
        << "saved under the name it had";
}

TEST_F(StartupOnFakeHost, QuitSavesIntoTheFolderOfStartUpWhereverRunLeftTheDrives) {
    host.AddFile("C:\\Games\\Cartivo.ini", kDefaultSettingsFile);
    host.AddDrive('D');
    host.AddFolder("D:\\EMU");
    host.ChangeDirectory("C:\\GAMES");
    ASSERT_TRUE(launcher.LoadSettings());
    // Moves both the current drive and the current folder of C: away from the start. A save to a
    // bare Cartivo.ini would land in D:\EMU and one to C:Cartivo.ini in C:\, but the file belongs
    // in C:\Games.
    host.ChangeDirectory("D:\\EMU");
    host.ChangeDrive("D:");
    host.ChangeDirectory("C:\\");
    controls.frames = 9;
    launcher.Quit();
    EXPECT_EQ(host.changes, std::vector<std::string>{"write C:\\Games\\Cartivo.ini"});
    EXPECT_NE(host.Content("C:\\GAMES\\CARTIVO.INI")->find("\r\n9\r\n"), std::string::npos);
}

TEST_F(StartupOnFakeHost, AFailedSaveKeepsTheOldFileAndLetsTheUserChoose) {
    host.AddFile("C:\\Cartivo.ini", kDefaultSettingsFile);
    ASSERT_TRUE(launcher.LoadSettings());
    // Drops the start-up warning about the missing default emulator, so that the count below
    // covers Quit alone.
    boxes.shown.clear();
    // Fails the step that puts the new file in the place of the old one; it stays in force for
    // both calls of Quit.
    host.FailOn(Operation::Replace, "C:\\Cartivo.ini", HostErrorNumber::PermissionDenied);
    controls.frames = 77;

    boxes.answers = {host::box::PressedCancel};
    // Cancel goes back to the window without ending the program, so the user can try again.
    EXPECT_EQ(launcher.Quit(), launch::QuitOutcome::BackToWindow);
    EXPECT_EQ(host.endCount, 0);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].style, host::box::OkCancel + host::box::StopIcon);
    EXPECT_EQ(boxes.shown[0].text.rfind("Cannot save the settings to C:\\Cartivo.ini\r", 0), 0u)
        << boxes.shown[0].text;

    boxes.answers = {host::box::PressedOk};
    EXPECT_EQ(launcher.Quit(), launch::QuitOutcome::Ended);
    EXPECT_EQ(host.endCount, 1);
    // OK gives up the change to 77 frames: the program ends and the old file is still whole.
    EXPECT_EQ(host.Content("C:\\Cartivo.ini"), kDefaultSettingsFile);
    EXPECT_TRUE(host.changes.empty());
}

}  // namespace
}  // namespace cartivo::test
