// SPDX-License-Identifier: GPL-3.0-or-later
#include <unistd.h>
#include <algorithm>

#include <filesystem>

#include "launch/settings_file.h"
#include "tests/launch/launcher_fixture.h"
#include "tests/launch/startup_cases.h"
#include "tests/support/child_check.h"

namespace fs = std::filesystem;

namespace cartivo::test {
namespace {

using launch::CheckBox;

// Start-ups that need the real host: file modes, other users, native names and real folders.
class StartupTest : public LauncherTest {};

TEST_F(StartupTest, ControlsAreSetInOrderWithTheFrameThroughTen) {
    MakeEmulator("C:\\SEGA\\GENESIS", "GENEM.EXE");
    WriteFile(prefix.driveC() / "Cartivo.ini",
              "anything\r\nC:\\SEGA\\GENESIS\\GENEM.EXE\r\n2 - Japanese text in game\r\n2\r\n1\r\n"
              "1\r\n 1890\r\n-120\r\n1\r\n0\r\n1\r\n");
    ASSERT_TRUE(launcher.LoadSettings());
    EXPECT_TRUE(boxes.shown.empty()) << "the emulator exists: no warning";
    EXPECT_EQ(controls.log, (std::vector<std::string>{
                                "Frame=10", "Text4=C:\\SEGA\\GENESIS\\GENEM.EXE",
                                "Combo1=2 - Japanese text in game", "Frame=2", "Check0=1",
                                "Check1=1", "Position", "Check2=1", "Check3=0", "Check4=1"}));
    EXPECT_EQ(controls.top, 1890.0f);
    EXPECT_EQ(controls.left, -120.0f);
}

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

    RecordingControls again;
    launch::Launcher next(host, desktop, again);
    ASSERT_TRUE(next.LoadSettings());
    EXPECT_EQ(again.emulatorPath, "D:\\EMU\\gennew.exe");
    EXPECT_EQ(again.language, "3 - European text in game");
    EXPECT_EQ(again.frames, 256);
    EXPECT_EQ(again.checks, controls.checks);
    EXPECT_EQ(again.top, 1890.0f);
    EXPECT_EQ(again.left, -120.0f);
    EXPECT_EQ(ReadFile(prefix.driveC() / "Cartivo.ini"),
              "[Genesis Cartivo for Windows 95 V1.3] by R.DORVANE\r\nD:\\EMU\\gennew.exe\r\n"
              "3 - European text in game\r\n256\r\n1\r\n0\r\n 1890\r\n-120\r\n1\r\n1\r\n0\r\n");
}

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
    host.ChangeDirectory("C:\\GAMES");
    WriteFile(prefix.driveC() / "Games" / "Cartivo.ini", kDefaultSettingsFile);
    ASSERT_TRUE(launcher.LoadSettings());
    host.ChangeDirectory("C:\\");
    launcher.Quit();
    EXPECT_EQ(ReadFile(prefix.driveC() / "Games" / "Cartivo.ini").substr(0, 10), "[Genesis C");
    EXPECT_FALSE(fs::exists(prefix.driveC() / "Cartivo.ini"));
}

// Every Cartivo.ini under drive C:, to show that a save went nowhere else.
std::vector<fs::path> SettingsFilesUnder(const fs::path& root) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.path().filename() == "Cartivo.ini")
            found.push_back(entry.path());
    }
    std::sort(found.begin(), found.end());
    return found;
}

TEST_F(StartupTest, QuitSavesIntoAStartFolderWhoseNativeNameDosTextCannotCarry) {
    // DOS drops a trailing blank and splits at a backslash, so neither name survives a trip
    // through DOS text; "trail" and "back" are there to catch a save that lands in them.
    fs::create_directories(prefix.driveC() / "trail");
    fs::create_directories(prefix.driveC() / "back" / "slash");
    const fs::path cases[] = {"trail ", "back\\slash", "blank \\and\\ "};
    std::vector<fs::path> expectedFiles;
    for (const fs::path& name : cases) {
        SCOPED_TRACE(name.string());
        const fs::path folder = prefix.driveC() / name;
        fs::create_directories(folder);
        WriteFile(folder / "Cartivo.ini", kDefaultSettingsFile);
        expectedFiles.push_back(folder / "Cartivo.ini");
        fs::current_path(folder);
        // The host takes its start from the process's working folder, as at a real start.
        const auto startedHost =
            host::MakeHost({prefix.path(), std::vector<fs::path>{CARTIVO_BIN_DIR}});
        RecordingControls window;
        launch::Launcher started(*startedHost, desktop, window);
        ASSERT_TRUE(started.LoadSettings());
        window.emulatorPath = "D:\\EMU\\gennew.exe";
        window.frames = 77;
        window.top = 1890;
        startedHost->ChangeDirectory("C:\\");  // as Run leaves it
        boxes.shown.clear();
        const int endsBefore = endCount;
        EXPECT_EQ(started.Quit(), launch::QuitOutcome::Ended);
        EXPECT_EQ(endCount, endsBefore + 1);
        EXPECT_TRUE(boxes.shown.empty()) << boxes.shown.front().text;
        EXPECT_EQ(ReadFile(folder / "Cartivo.ini"),
                  "[Genesis Cartivo for Windows 95 V1.3] by R.DORVANE\r\nD:\\EMU\\gennew.exe\r\n"
                  "1 - USA text in game\r\n77\r\n0\r\n0\r\n 1890\r\n 100\r\n0\r\n0\r\n0\r\n");
        std::sort(expectedFiles.begin(), expectedFiles.end());
        EXPECT_EQ(SettingsFilesUnder(prefix.driveC()), expectedFiles) << "written elsewhere";
    }
}

TEST_F(StartupTest, AFileThatCannotBeReadIsReportedAndDefaultsAreUsed) {
    // Reading this file fails with an I/O error, whoever runs the test.
    fs::create_symlink("/proc/self/mem", prefix.driveC() / "Cartivo.ini");
    ASSERT_TRUE(launcher.LoadSettings());
    ASSERT_GE(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].title, "Cartivo.ini");
    EXPECT_NE(boxes.shown[0].text.find("Cannot read Cartivo.ini"), std::string::npos);
    EXPECT_EQ(boxes.shown[0].style, 16);
    EXPECT_EQ(controls.emulatorPath, "C:\\SEGA\\GENESIS\\GENEM.EXE");
    EXPECT_EQ(controls.frames, 2);
}

TEST_F(StartupTest, AFailedSaveLeavesTheOldFileAndLetsTheUserChoose) {
    WriteFile(prefix.driveC() / "Cartivo.ini", kDefaultSettingsFile);
    ASSERT_TRUE(launcher.LoadSettings());
    boxes.shown.clear();
    fs::permissions(prefix.driveC() / "Cartivo.ini", fs::perms::owner_read);
    controls.frames = 77;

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

    boxes.answers = {host::box::PressedOk};
    EXPECT_EQ(launcher.Quit(), launch::QuitOutcome::Ended);
    EXPECT_EQ(endCount, 1);
    EXPECT_EQ(ReadFile(prefix.driveC() / "Cartivo.ini"), kDefaultSettingsFile);
}

// A start-up and a Quit in the folder, as a user whom file modes bind, every box answered
// with OK: each box as "title: text", and how often the program was ended.
std::string StartAndQuitIn(const fs::path& prefixPath, const fs::path& folder) {
    fs::current_path(folder);
    ScriptedMessageBox boxes;
    int ends = 0;
    WindowlessDesktop desktop(&boxes, [&ends] { ++ends; });
    const auto host = host::MakeHost({prefixPath, std::nullopt});
    RecordingControls window;
    launch::Launcher launcher(*host, desktop, window);
    if (launcher.LoadSettings())
        launcher.Quit();
    std::string said;
    for (const ShownBox& box : boxes.shown)
        said += box.title + ": " + box.text + "\n";
    return said + "ended " + std::to_string(ends) + "\n";
}

// The user's own settings, in the form Quit writes them, so that a save gives the same bytes.
const char* const kUsersFile =
    "[Genesis Cartivo for Windows 95 V1.3] by R.DORVANE\r\nC:\\EMU\\genem.exe\r\n"
    "2 - Japanese text in game\r\n7\r\n1\r\n0\r\n 300\r\n 400\r\n1\r\n0\r\n1\r\n";

// The user's settings file survives a start folder that cannot be read, byte for byte: where
// the search cannot tell, no new file is offered, and Quit never writes defaults over a file
// that start-up could not read.
TEST_F(StartupTest, SettingsThatCannotBeReadAreNeverReplaced) {
    const std::string defaultsUsed =
        "The default settings are used, and Quit leaves Cartivo.ini as it is.";
    const std::string noEmulator =
        "Check your config !: GENEM.EXE not found at:\rC:\\SEGA\\GENESIS\\GENEM.EXE\rEnter "
        "the good path in Genesis Cartivo !\n";
    const auto quitLeavesIt = [](const std::string& reason) {
        return "Quit: Cannot save the settings to C:\\Games\\Cartivo.ini\rStart-up did not "
               "read it, so Quit leaves it as it is:\r" +
               reason + "\rOK quits without saving; Cancel goes back to Cartivo.\n";
    };
    const std::string folderUnread = "Cannot read the folder C:\\Games: Permission denied";
    const std::string fileUnread = "Cannot read Cartivo.ini: Permission denied";
    const struct {
        const char* name;
        const char* fileName;
        fs::perms folderMode;
        fs::perms fileMode;
        std::string boxes;
    } cases[] = {
        {"another spelling in a folder that cannot be listed", "cartivo.ini",
         static_cast<fs::perms>(0311), static_cast<fs::perms>(0644),
         "Cartivo.ini: Cannot look for Cartivo.ini in C:\\Games\r" + folderUnread + "\r" +
             defaultsUsed + "\n" + noEmulator + quitLeavesIt(folderUnread) + "ended 1\n"},
        {"the name as written in a folder that cannot be listed", "Cartivo.ini",
         static_cast<fs::perms>(0311), static_cast<fs::perms>(0644), "ended 1\n"},
        {"a file that cannot be read", "Cartivo.ini", static_cast<fs::perms>(0755),
         static_cast<fs::perms>(0200),
         "Cartivo.ini: Cannot read Cartivo.ini\r" + fileUnread + "\r" + defaultsUsed + "\n" +
             noEmulator + quitLeavesIt(fileUnread) + "ended 1\n"},
    };
    WriteFile(prefix.driveC() / "EMU" / "genem.exe", "emulator");
    const fs::path folder = prefix.driveC() / "Games";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::create_directories(folder);
        WriteFile(folder / c.fileName, kUsersFile);
        fs::permissions(folder / c.fileName, c.fileMode);
        fs::permissions(folder, c.folderMode);
        const ChildReport run =
            RunBoundByModes({prefix.path()}, [&] { return StartAndQuitIn(prefix.path(), folder); });
        if (run.notRun)
            GTEST_SKIP() << "needs a user whom file modes bind: " << *run.notRun;
        EXPECT_EQ(run.report, c.boxes);
        fs::permissions(folder, fs::perms::owner_all);
        fs::permissions(folder / c.fileName, fs::perms::owner_read | fs::perms::owner_write);
        EXPECT_EQ(ReadFile(folder / c.fileName), kUsersFile);
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        EXPECT_EQ(names, std::vector<std::string>{c.fileName}) << "nothing else was written";
        fs::remove_all(folder);
    }
}

// Records each box in the controls' log, so that boxes and control writes are one sequence.
// A settings file names the program that Run starts: one that another user could have written,
// or put in the place of the user's, is neither read nor written over.
TEST_F(StartupTest, SettingsInAFolderOpenToAllOrOfAnotherUserAreNeitherReadNorReplaced) {
    const std::string foreignFile =
        "[Genesis Cartivo for Windows 95 V1.3] by R.DORVANE\r\nC:\\SHARED\\genem.exe\r\n";
    const fs::path folder = prefix.driveC() / "Shared";
    const struct {
        const char* name;
        fs::perms folderMode;
        uid_t fileOwner;
        const char* says;  // nothing: read as the user's own
    } cases[] = {
        {"a folder open to all", fs::perms::all, ::geteuid(), "other users may write into "},
        {"a file of another user", fs::perms::owner_all, 65534, "another user (uid 65534)"},
        {"a sticky folder open to all", fs::perms::all | fs::perms::sticky_bit, ::geteuid(),
         nullptr},
    };
    WriteFile(prefix.driveC() / "SHARED" / "genem.exe", "their program");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.fileOwner != ::geteuid() && ::geteuid() != 0)
            continue;  // only root can give a file away
        fs::create_directories(folder);
        WriteFile(folder / "Cartivo.ini", foreignFile);
        ASSERT_EQ(::chown((folder / "Cartivo.ini").c_str(), c.fileOwner, c.fileOwner), 0);
        fs::permissions(folder, c.folderMode);
        const std::string said = StartAndQuitIn(prefix.path(), folder);
        if (c.says) {
            EXPECT_EQ(said.rfind("Cartivo.ini: Cartivo will not read Cartivo.ini in C:\\Shared: "
                                 "it could name another user's program as the emulator.\r",
                                 0),
                      0u)
                << said;
            EXPECT_NE(said.find(c.says), std::string::npos) << said;
            EXPECT_NE(said.find("GENEM.EXE not found at:\rC:\\SEGA\\GENESIS\\GENEM.EXE"),
                      std::string::npos)
                << "the defaults, not their emulator: " << said;
            EXPECT_NE(said.find("Start-up did not read it, so Quit leaves it as it is:"),
                      std::string::npos)
                << said;
            EXPECT_EQ(ReadFile(folder / "Cartivo.ini"), foreignFile);
        } else {
            EXPECT_EQ(said, "ended 1\n");
        }
        fs::current_path(prefix.driveC());
        fs::permissions(folder, fs::perms::owner_all);
        fs::remove_all(folder);
    }
}

class LoggedBoxes final : public host::MessageBoxPresenter {
public:
    explicit LoggedBoxes(std::vector<std::string>& log) : log_(log) {}
    int Show(const std::string&, int, const std::string& title) override {
        log_.push_back("Box " + title);
        return host::box::PressedOk;
    }

private:
    std::vector<std::string>& log_;
};

TEST_F(StartupTest, AMissingEmulatorIsReportedRightAfterItsPathIsShown) {
    WriteFile(prefix.driveC() / "Cartivo.ini",
              "x\r\nC:\\NOWHERE\\GENEM.EXE\r\n3 - E\r\n4\r\n1\r\n0\r\n5\r\n6\r\n0\r\n1\r\n0\r\n");
    LoggedBoxes logged(controls.log);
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
    const std::string rest(5 * 1024 * 1024, 'z');
    WriteFile(prefix.driveC() / "Cartivo.ini", kGoodLines + rest + "\r\n");
    ASSERT_TRUE(launcher.LoadSettings());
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
        WriteFile(prefix.driveC() / "Cartivo.ini", Utf16(kGoodLines, bigEndian));
        boxes.shown.clear();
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

namespace cartivo::test {
namespace {

// With C: unplugged the emulator cannot be looked for, which is not the same as not found.
TEST(StartupWithoutDriveC, AnUnreadyDriveIsSaidRatherThanAMissingEmulator) {
    TempPrefix prefix;
    const fs::path elsewhere = prefix.path() / "elsewhere";
    WriteFile(elsewhere / "Cartivo.ini",
              "[Genesis Cartivo for Windows 95 V1.3] by R.DORVANE\r\nC:\\SEGA\\GENEM\\GENEM.EXE\r\n"
              "1 - USA text in game\r\n2\r\n0\r\n0\r\n100\r\n100\r\n0\r\n0\r\n0\r\n");
    fs::remove(prefix.path() / "dosdevices" / "c:");
    fs::create_directory_symlink(prefix.path() / "unplugged", prefix.path() / "dosdevices" / "c:");
    fs::current_path(elsewhere);
    ScriptedMessageBox boxes;
    WindowlessDesktop desktop(&boxes, [] {});
    const auto host = host::MakeHost({prefix.path(), std::nullopt});
    RecordingControls controls;
    launch::Launcher launcher(*host, desktop, controls);
    ASSERT_TRUE(launcher.LoadSettings());
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].title, "Check your config !");
    EXPECT_EQ(boxes.shown[0].text.find("not found"), std::string::npos) << boxes.shown[0].text;
    EXPECT_NE(boxes.shown[0].text.find("C:\\SEGA\\GENEM\\GENEM.EXE\rDrive C: is not ready"),
              std::string::npos)
        << boxes.shown[0].text;
}

}  // namespace
}  // namespace cartivo::test
