// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/launch/fake_launcher_fixture.h"
#include "tests/launch/run_cases.h"

namespace cartivo::test {
namespace {

using host::HostErrorNumber;

INSTANTIATE_TYPED_TEST_SUITE_P(FakeHost, RunCases, FakeLauncher);

// Runs that only the fake host can stage: recorded starts and changes, and failures where the
// test asks for them.
class RunOnFakeHost : public FakeLauncherTest {
protected:
    RunOnFakeHost() { controls.language = "1 - USA text in game"; }
};

// Sets up a DOS emulator whose image path is passed on unchanged if DOS can open it, and otherwise
// replaced by a link in C:\CV.TMP.
class DosRunOnFakeHost : public RunOnFakeHost {
protected:
    DosRunOnFakeHost() {
        host.AddFile("C:\\SEGA\\GENEM\\GENEM.EXE", "dos emulator", true);
        host.AddDrive('D');
        // DOS does not reach Z:, so even a short name such as Z:\GAME.BIN needs a link.
        host.AddDrive('Z', {.ready = true, .dosReaches = false});
        controls.emulatorPath = "C:\\SEGA\\GENEM\\GENEM.EXE";
    }

    // The image path the emulator was given by the last Run.
    std::string GivenImage() {
        const std::string line = host.started.empty() ? "" : host.started.back().commandLine;
        // This prefix holds only while the tests leave the boxes and frames alone. Any other line
        // comes back in brackets, which equals no expected path and shows the actual command in
        // the failure.
        const std::string flags = "genem.exe -frame 2 -nojoy ";
        return line.starts_with(flags) ? line.substr(flags.size()) : "(no start: " + line + ")";
    }
};

TEST_F(DosRunOnFakeHost, AnImageDosCannotOpenIsLinkedUnderAShortNameAndKeepsThatPlace) {
    host.AddFile("D:\\Streets of Rage 2 (USA).bin", "streets");
    host.AddFile("D:\\Streets of Rage 3 (USA).bin", "streets 3");
    host.AddFile("D:\\GAME.BIN", "short");
    host.AddFile("Z:\\GAME.BIN", "on a drive DOS does not see");
    struct Case {
        const char* image;
        const char* given;
    };
    // Both long names shorten to STREETS_.BIN, so the second image gets six letters and a number,
    // STREET~1.BIN. The fourth row repeats the second and must get the same place back.
    const Case cases[] = {
        {"D:\\GAME.BIN", "D:\\GAME.BIN"},
        {"D:\\Streets of Rage 2 (USA).bin", "C:\\CV.TMP\\STREETS_.BIN"},
        {"D:\\Streets of Rage 3 (USA).bin", "C:\\CV.TMP\\STREET~1.BIN"},
        {"D:\\Streets of Rage 2 (USA).bin", "C:\\CV.TMP\\STREETS_.BIN"},
        {"Z:\\GAME.BIN", "C:\\CV.TMP\\GAME.BIN"},
    };
    for (const Case& c : cases) {
        controls.imagePath = c.image;
        host.ChangeDirectory("C:\\");
        launcher.Run();
        // The streamed text is evaluated only when the check fails, so front() is not called on an
        // empty list.
        EXPECT_TRUE(boxes.shown.empty()) << c.image << ": " << boxes.shown.front().text;
        EXPECT_EQ(GivenImage(), c.given) << c.image;
        EXPECT_EQ(host.Content(c.given), host.Content(c.image)) << c.image;
    }
    // Five Runs leave four changes: the folder is made once, and neither D:\GAME.BIN nor the
    // repeated image adds a link.
    EXPECT_EQ(host.changes, (std::vector<std::string>{
                                "make C:\\CV.TMP", "link C:\\CV.TMP\\STREETS_.BIN",
                                "link C:\\CV.TMP\\STREET~1.BIN", "link C:\\CV.TMP\\GAME.BIN"}));
    EXPECT_TRUE(host.IsLink("C:\\CV.TMP\\STREETS_.BIN"));

    launch::UnpackFolder(host, host).Clear();
    EXPECT_FALSE(host.Exists("C:\\CV.TMP"));
    EXPECT_EQ(host.Content("D:\\Streets of Rage 2 (USA).bin"), "streets") << "the links go alone";
}

TEST_F(DosRunOnFakeHost, ANameAnyEntryHoldsIsNotTakenAndAFailedStartTakesBackItsPlace) {
    host.AddFile("D:\\Streets of Rage 2 (USA).bin", "streets");
    // A folder holds the first choice and a file in lower case the second, since DOS names ignore
    // case; STREET~2.BIN is the first one free.
    host.AddFolder("C:\\CV.TMP\\STREETS_.BIN");
    host.AddFile("C:\\CV.TMP\\street~1.bin", "lower case");
    controls.imagePath = "D:\\Streets of Rage 2 (USA).bin";
    host.FailOn(Operation::Start, "genem.exe", HostErrorNumber::DeviceIoError);
    launcher.Run();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text.rfind("Cannot start genem.exe in C:\\SEGA\\GENEM\\\r", 0), 0u);
    // The fake records a start even when it fails, so the path given can still be read.
    EXPECT_EQ(host.started.back().commandLine,
              "genem.exe -frame 2 -nojoy C:\\CV.TMP\\STREET~2.BIN");
    // No "make" appears because the folder was already there, and for the same reason only the
    // link is taken back.
    EXPECT_EQ(host.changes, (std::vector<std::string>{"link C:\\CV.TMP\\STREET~2.BIN",
                                                      "delete C:\\CV.TMP\\STREET~2.BIN"}));
    EXPECT_EQ(host.Entries("C:\\CV.TMP"),
              (std::vector<std::string>{"STREETS_.BIN", "street~1.bin"}));
    EXPECT_EQ(host.CurrentDirectory(), "C:\\");
}

TEST_F(DosRunOnFakeHost, AnImageThatCannotBePlacedIsReportedAndNothingStartsOrStays) {
    struct Case {
        const char* image;
        Operation failing;
        const char* failingPath;
    };
    // The first two images do not exist, so the failure set for D:\X plays no part in them. The
    // last two exist, and placing them fails at the link or already at the folder.
    const Case cases[] = {
        {"D:\\No Such Game (USA).bin", Operation::Link, "D:\\X"},
        {"Q:\\GAME.BIN", Operation::Link, "D:\\X"},
        {"D:\\Long Name Game.bin", Operation::Link, "C:\\CV.TMP\\LONG_NAM.BIN"},
        {"D:\\Long Name Game.bin", Operation::MakeDirectory, "C:\\CV.TMP"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.image);
        // Each case gets a machine of its own, so that no failure or folder carries over. The box
        // comes before the machine that points to it and so outlives it.
        ScriptedMessageBox shown;
        FakeHost machine(&shown);
        machine.AddFile("C:\\SEGA\\GENEM\\GENEM.EXE", "dos emulator", true);
        machine.AddDrive('D');
        machine.AddFile("D:\\Long Name Game.bin", "long");
        machine.FailOn(c.failing, c.failingPath, HostErrorNumber::DiskFull);
        RecordingControls window;
        window.emulatorPath = "C:\\SEGA\\GENEM\\GENEM.EXE";
        window.imagePath = c.image;
        launch::Launcher started(machine, machine, window);
        started.Run();
        ASSERT_EQ(shown.shown.size(), 1u);
        EXPECT_EQ(shown.shown[0].title, "Run");
        EXPECT_EQ(shown.shown[0].text.rfind(
                      std::string("Cannot give the image ") + c.image + " to genem.exe", 0),
                  0u)
            << shown.shown[0].text;
        EXPECT_TRUE(machine.started.empty());
        // In the third case the folder is made before its link fails, so Run has to remove it
        // again; in the fourth it is never made.
        EXPECT_FALSE(machine.Exists("C:\\CV.TMP")) << "a Run that places nothing leaves no folder";
        EXPECT_EQ(machine.CurrentDirectory(), "C:\\");
    }
}

}  // namespace
}  // namespace cartivo::test
