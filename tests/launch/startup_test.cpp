// SPDX-License-Identifier: GPL-3.0-or-later
// Start-ups on the real host of this build, Linux's or Windows': real folders and files.
#include <filesystem>

#include "launch/settings_file.h"
#include "tests/launch/launcher_fixture.h"
#include "tests/launch/startup_cases.h"

namespace fs = std::filesystem;

namespace cartivo::test {
namespace {

using launch::CheckBox;

TEST_F(StartupTest, ControlsAreSetInOrderWithTheFrameThroughTen) {
    MakeEmulator("C:\\SEGA\\GENESIS", "GENEM.EXE");
    WriteFile(prefix.driveC() / "Cartivo.ini",
              "anything\r\nC:\\SEGA\\GENESIS\\GENEM.EXE\r\n2 - Japanese text in game\r\n2\r\n1\r\n"
              "1\r\n 1890\r\n-120\r\n1\r\n0\r\n1\r\n");
    ASSERT_TRUE(launcher.LoadSettings());
    EXPECT_TRUE(boxes.shown.empty()) << "the emulator exists: no warning";
    // The whole log is compared, so an extra, missing or reordered write fails the test. The
    // position appears as one entry without its numbers, which is why top and left are checked on
    // their own.
    EXPECT_EQ(controls.log, (std::vector<std::string>{
                                "Frame=10", "Text4=C:\\SEGA\\GENESIS\\GENEM.EXE",
                                "Combo1=2 - Japanese text in game", "Frame=2", "Check0=1",
                                "Check1=1", "Position", "Check2=1", "Check3=0", "Check4=1"}));
    // The blank before 1890 in the file must not disturb the number.
    EXPECT_EQ(controls.top, 1890.0f);
    EXPECT_EQ(controls.left, -120.0f);
}

// Every control is changed between load and quit, then a second launcher reads the file back, so
// both the writing and the reading of each field are covered.
TEST_F(StartupTest, QuitWritesBackEveryFieldUnchanged) {
    WriteFile(prefix.driveC() / "Cartivo.ini", kDefaultSettingsFile);
    ASSERT_TRUE(launcher.LoadSettings());
    controls.emulatorPath = "D:\\EMU\\gennew.exe";
    controls.language = "3 - European text in game";
    controls.frames = 256;
    controls.checks = {{CheckBox::NoSound, 1},
                       {CheckBox::Z80On, 0},
                       {CheckBox::ZipSupport, 1},
                       {CheckBox::FakeZ80, 1},
                       {CheckBox::Joypad, 0}};
    controls.top = 1890;
    controls.left = -120;
    EXPECT_EQ(launcher.Quit(), launch::QuitOutcome::Ended);
    EXPECT_EQ(endCount, 1);

    // The second launcher shares the host and desktop but has controls of its own, so the values
    // below can only have come through the file.
    RecordingControls again;
    launch::Launcher next(host, desktop, again);
    ASSERT_TRUE(next.LoadSettings());
    EXPECT_EQ(again.emulatorPath, "D:\\EMU\\gennew.exe");
    EXPECT_EQ(again.language, "3 - European text in game");
    EXPECT_EQ(again.frames, 256);
    EXPECT_EQ(again.checks, controls.checks);
    EXPECT_EQ(again.top, 1890.0f);
    EXPECT_EQ(again.left, -120.0f);
    // The exact bytes matter here. In the position a number that is not negative gets a leading
    // blank (" 1890") and a negative one does not ("-120"); the frames and the checks are written
    // without one. The first two checks stand before the position and the other three after it.
    EXPECT_EQ(ReadFile(prefix.driveC() / "Cartivo.ini"),
              "[Genesis Cartivo for Windows 95 V1.3] by R.DORVANE\r\nD:\\EMU\\gennew.exe\r\n"
              "3 - European text in game\r\n256\r\n1\r\n0\r\n 1890\r\n-120\r\n1\r\n1\r\n0\r\n");
}

// Nothing touches the controls between load and quit, so each " 100" has to come back with its
// blank. The twelfth line is beyond the eleven settings and is dropped by the save.
TEST_F(StartupTest, AnUnmovedWindowWritesItsPositionBackAsRead) {
    WriteFile(prefix.driveC() / "Cartivo.ini",
              std::string(kDefaultSettingsFile) + "a twelfth line\r\n");
    ASSERT_TRUE(launcher.LoadSettings());
    launcher.Quit();
    EXPECT_EQ(
        ReadFile(prefix.driveC() / "Cartivo.ini"),
        "[Genesis Cartivo for Windows 95 V1.3] by R.DORVANE\r\nC:\\SEGA\\GENESIS\\GENEM.EXE\r\n"
        "1 - USA text in game\r\n2\r\n0\r\n0\r\n 100\r\n 100\r\n0\r\n0\r\n0\r\n");
}

TEST_F(StartupTest, QuitSavesIntoTheFolderOfStartUp) {
    fs::create_directories(prefix.driveC() / "Games");
    // The folder on disk is "Games", so this also needs the host to find a DOS path whatever its
    // letter case.
    host.ChangeDirectory("C:\\GAMES");
    WriteFile(prefix.driveC() / "Games" / "Cartivo.ini", kDefaultSettingsFile);
    ASSERT_TRUE(launcher.LoadSettings());
    host.ChangeDirectory("C:\\");
    launcher.Quit();
    EXPECT_EQ(ReadFile(prefix.driveC() / "Games" / "Cartivo.ini").substr(0, 10), "[Genesis C");
    EXPECT_FALSE(fs::exists(prefix.driveC() / "Cartivo.ini"));
}

TEST_F(StartupTest, AFailedSaveLeavesTheOldFileAndLetsTheUserChoose) {
    WriteFile(prefix.driveC() / "Cartivo.ini", kDefaultSettingsFile);
    ASSERT_TRUE(launcher.LoadSettings());
    // Boxes shown while loading are dropped, so that the count below covers the failed save alone.
    boxes.shown.clear();
    fs::permissions(prefix.driveC() / "Cartivo.ini", fs::perms::owner_read);
    // The default file holds 2 frames. With 77 in the control, a save that got through would
    // change the file and fail the comparisons below.
    controls.frames = 77;

    // The answer to the box decides what a failed save means: Cancel goes back to the window with
    // nothing ended, OK ends the program without saving.
    boxes.answers = {host::box::PressedCancel};
    EXPECT_EQ(launcher.Quit(), launch::QuitOutcome::BackToWindow);
    EXPECT_EQ(endCount, 0);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].style, 17);
    // At the root the folder already ends with its backslash: the box must not double it.
    EXPECT_NE(boxes.shown[0].text.find("Cannot save the settings to C:\\Cartivo.ini\r"),
              std::string::npos)
        << boxes.shown[0].text;
    EXPECT_EQ(boxes.shown[0].text.find("\\\\"), std::string::npos) << boxes.shown[0].text;
    EXPECT_NE(boxes.shown[0].text.find("read-only"), std::string::npos);
    EXPECT_EQ(ReadFile(prefix.driveC() / "Cartivo.ini"), kDefaultSettingsFile);

    // The same launcher is asked again, so a Quit that was called off must leave it usable. The
    // file is still read-only, and its old text must outlast this second try too.
    boxes.answers = {host::box::PressedOk};
    EXPECT_EQ(launcher.Quit(), launch::QuitOutcome::Ended);
    EXPECT_EQ(endCount, 1);
    EXPECT_EQ(ReadFile(prefix.driveC() / "Cartivo.ini"), kDefaultSettingsFile);
}

// Records each box in the controls' log, so that boxes and control writes are one sequence.
class LoggedBoxes final : public host::MessageBoxPresenter {
public:
    explicit LoggedBoxes(std::vector<std::string>& log) : log_(log) {}
    int Show(const std::string&, int, const std::string& title) override {
        log_.push_back("Box " + title);
        return host::box::PressedOk;
    }

private:
    // Refers to the log of the controls and does not copy it; that log has to outlive this object.
    std::vector<std::string>& log_;
};

// The box must come between Text4 and Combo1, so the user sees the path that the warning is about.
// Loading then goes on to the last check and still returns true.
TEST_F(StartupTest, AMissingEmulatorIsReportedRightAfterItsPathIsShown) {
    WriteFile(prefix.driveC() / "Cartivo.ini",
              "x\r\nC:\\NOWHERE\\GENEM.EXE\r\n3 - E\r\n4\r\n1\r\n0\r\n5\r\n6\r\n0\r\n1\r\n0\r\n");
    LoggedBoxes logged(controls.log);
    // The fixture's desktop reports to its own boxes, so this launcher gets a desktop that writes
    // into the controls' log. Its host works on the same prefix and so finds the same settings
    // file.
    WindowlessDesktop loggingDesktop(&logged);
    const auto loggingHost = host::MakeHost({prefix.path(), std::nullopt});
    launch::Launcher started(*loggingHost, loggingDesktop, controls);
    ASSERT_TRUE(started.LoadSettings());
    EXPECT_EQ(controls.log, (std::vector<std::string>{"Frame=10", "Text4=C:\\NOWHERE\\GENEM.EXE",
                                                      "Box Check your config !", "Combo1=3 - E",
                                                      "Frame=4", "Check0=1", "Check1=0", "Position",
                                                      "Check2=0", "Check3=1", "Check4=0"}));
}

const char* const kGoodLines =
    "x\r\nC:\\EMU\\genem.exe\r\n2 - Japanese text in game\r\n7\r\n1\r\n1\r\n 300\r\n 400\r\n"
    "1\r\n1\r\n1\r\n";

TEST_F(StartupTest, AFileBeyondTheReadLimitIsReadByItsElevenLinesAndKeptAtQuit) {
    MakeEmulator("C:\\EMU", "genem.exe");
    // One unbroken twelfth line of 5,242,880 characters; the eleven lines that count all stand
    // before it.
    const std::string rest(5 * 1024 * 1024, 'z');
    WriteFile(prefix.driveC() / "Cartivo.ini", kGoodLines + rest + "\r\n");
    ASSERT_TRUE(launcher.LoadSettings());
    // The text after << is evaluated only when the check fails, and then there is a box to read.
    EXPECT_TRUE(boxes.shown.empty()) << boxes.shown[0].text;
    EXPECT_EQ(controls.emulatorPath, "C:\\EMU\\genem.exe");
    EXPECT_EQ(controls.language, "2 - Japanese text in game");
    EXPECT_EQ(controls.frames, 7);
    EXPECT_EQ(controls.top, 300.0f);
    EXPECT_EQ(controls.Check(CheckBox::Joypad), 1);

    EXPECT_EQ(launcher.Quit(), launch::QuitOutcome::Ended);
    EXPECT_EQ(ReadFile(prefix.driveC() / "Cartivo.ini"),
              "[Genesis Cartivo for Windows 95 V1.3] by R.DORVANE\r\n" +
                  std::string(kGoodLines).substr(3))
        << "the settings read are written back, not the defaults";
}

// UTF-16 text with its byte-order mark, as Notepad saves "Unicode".
std::string Utf16(const std::string& ascii, bool bigEndian) {
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char c : ascii) {
        // Each character becomes two bytes, with the zero first in big-endian order: "x" gives 00
        // 78, or 78 00 in little-endian. This holds for ASCII only.
        if (bigEndian)
            bytes += '\0';
        bytes += c;
        if (!bigEndian)
            bytes += '\0';
    }
    return bytes;
}

TEST_F(StartupTest, AUtf16FileIsReadAsTheTextItHolds) {
    MakeEmulator("C:\\EMU", "genem.exe");
    for (const bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
        // Replaces the UTF-8 file that Quit left behind in the round before.
        WriteFile(prefix.driveC() / "Cartivo.ini", Utf16(kGoodLines, bigEndian));
        boxes.shown.clear();
        // New controls and a new launcher each round, so values read in the first round cannot
        // pass for those of the second.
        RecordingControls window;
        launch::Launcher started(host, desktop, window);
        ASSERT_TRUE(started.LoadSettings());
        EXPECT_TRUE(boxes.shown.empty()) << boxes.shown[0].text;
        EXPECT_EQ(window.emulatorPath, "C:\\EMU\\genem.exe");
        EXPECT_EQ(window.language, "2 - Japanese text in game");
        EXPECT_EQ(window.frames, 7);
        EXPECT_EQ(window.left, 400.0f);
        EXPECT_EQ(window.Check(CheckBox::FakeZ80), 1);

        // Quit writes the same settings in the host's own text, UTF-8.
        EXPECT_EQ(started.Quit(), launch::QuitOutcome::Ended);
        EXPECT_EQ(ReadFile(prefix.driveC() / "Cartivo.ini"),
                  "[Genesis Cartivo for Windows 95 V1.3] by R.DORVANE\r\n" +
                      std::string(kGoodLines).substr(3));
    }
}

}  // namespace
}  // namespace cartivo::test
