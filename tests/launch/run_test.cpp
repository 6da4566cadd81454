// SPDX-License-Identifier: GPL-3.0-or-later
// Runs on the real host of this build, Linux's or Windows': started programs and process
// limits.
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "tests/launch/launcher_fixture.h"
#include "tests/support/child_check.h"

namespace fs = std::filesystem;

namespace cartivo::test {
namespace {

using launch::CheckBox;

// A Run of the emulator path on a host of its own, as the child's user and limits allow, the
// limits lowered by `limit` once the host is made: each box as "title (style): text".
std::string RunIn(const fs::path& prefixPath, const std::string& emulatorPath,
                  const std::function<std::optional<std::string>()>& limit) {
    ScriptedMessageBox boxes;
    WindowlessDesktop desktop(&boxes, [] {});
    const auto host = host::MakeHost({prefixPath, std::nullopt});
    RecordingControls window;
    window.language = "1 - USA text in game";
    window.emulatorPath = emulatorPath;
    launch::Launcher launcher(*host, desktop, window);
    if (const std::optional<std::string> notLimited = limit())
        return *notLimited;
    launcher.Run();
    // A started emulator ends as the child's user, before the folders are given back.
    for (int i = 0; i < 3000 && host->TaskCount() > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return DescribeBoxes(boxes.shown);
}

// A search for the emulator that fails for a reason other than "no such file" says why, here
// when every open fails at the file limit, which only a real process reaches.
TEST_F(RunTest, AnEmulatorThatCannotBeLookedForAtTheFileLimitIsNotCalledMissing) {
    const fs::path folder = MakeEmulator("C:\\Emu", "GENEM.EXE");
    const ChildReport report =
        RunInChild([&] { return RunIn(prefix.path(), "C:\\EMU\\genem.exe", UseUpTheFileLimit); });
    if (report.notRun)
        GTEST_SKIP() << *report.notRun;
    EXPECT_EQ(report.report,
              "Where ?... (16): GENEM.EXE cannot be looked for at:\rC:\\EMU\\genem.exe\rCannot "
              "read the folder C:\\: Too many open files\n");
}

TEST_F(RunTest, ANativeEmulatorGetsEveryImagePathUnchanged) {
    const fs::path folder = MakeEmulator("C:\\sega\\genem", "genem.exe");
    const fs::path roms = prefix.AddDrive('D');
    WriteFile(roms / "Streets of Rage 2 (USA).bin", "streets");
    controls.emulatorPath = "c:\\sega\\genem\\genem.exe";
    controls.imagePath = "D:\\Streets of Rage 2 (USA).bin";
    controls.checks = {{CheckBox::Joypad, 1}};
    launcher.Run();
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(RecordedRun(folder),
              (std::vector<std::string>{"-frame", "2", "D:\\Streets of Rage 2 (USA).bin",
                                        folder.string()}))
        << "the image path is one argument, blanks and all";
    EXPECT_FALSE(fs::exists(prefix.driveC() / "CV.TMP"));
}

}  // namespace
}  // namespace cartivo::test
