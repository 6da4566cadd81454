// SPDX-License-Identifier: GPL-3.0-or-later
// Start-ups that only the Linux host shows: file modes, other users, native names that Windows
// cannot hold, and a drive link that leads nowhere.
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
