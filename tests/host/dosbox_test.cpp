#include <gtest/gtest.h>

#include <filesystem>

#include "host_error.h"
#include "linux_host.h"
#include "temp_prefix.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace cartivo::host {
namespace {

using testing::ReadFile;
using testing::TempPrefix;

class DosBoxTest : public ::testing::Test {
protected:
    DosBoxTest() {
        fs::create_directories(folder);
        fs::copy_file(fs::path(CARTIVO_FIXTURE_DIR) / "TAILDIR.EXE", folder / "genem.exe");
    }

    std::string RunAndRead(const std::string& commandLine) {
        const int task = host.StartProgram(commandLine, WindowStyle::Normal);
        const auto end = host.WaitForTask(task, 60s);
        EXPECT_TRUE(end) << "DOSBox did not end";
        return ReadFile(folder / "TAILOUT.TXT");
    }

    TempPrefix prefix;
    fs::path folder = prefix.driveC() / "SEGA" / "GENEM";
    LinuxHost host{prefix.path(), {}};
};

TEST_F(DosBoxTest, ADosProgramGetsItsExactTailInItsDosDirectory) {
    host.ChangeDirectory("C:\\SEGA\\GENEM");
    EXPECT_EQ(RunAndRead("genem.exe -nosound -japan -frame 10 -z80 -nojoy C:\\ROMS\\GAME.BIN"),
              " -nosound -japan -frame 10 -z80 -nojoy C:\\ROMS\\GAME.BIN\r\nC:\\SEGA\\GENEM\r\n");
    const auto leftovers = std::distance(fs::directory_iterator(prefix.path()), {});
    EXPECT_EQ(leftovers, 2) << "only drive_c and dosdevices: the configuration is removed";
}

TEST_F(DosBoxTest, PercentSignsReachTheProgramUnchanged) {
    host.ChangeDirectory("C:\\SEGA\\GENEM");
    EXPECT_EQ(RunAndRead("genem.exe -frame 2 C:\\ROMS\\100%.BIN"),
              " -frame 2 C:\\ROMS\\100%.BIN\r\nC:\\SEGA\\GENEM\r\n");
}

TEST_F(DosBoxTest, TheUsersOwnDosBoxSettingsAreReadFirst) {
    testing::WriteFile(prefix.path() / "dosbox.conf", "[cpu]\ncycles=max\n[autoexec]\nmount y \"" +
                                                          folder.string() +
                                                          "\"\ny:\necho user> USER.TXT\n");
    host.ChangeDirectory("C:\\SEGA\\GENEM");
    EXPECT_EQ(RunAndRead("genem.exe -frame 2"), " -frame 2\r\nC:\\SEGA\\GENEM\r\n");
    EXPECT_TRUE(fs::exists(folder / "USER.TXT")) << "the user's configuration was read";
}

TEST_F(DosBoxTest, AFolderWithALongNameIsRefusedWithAClearReason) {
    const fs::path longFolder = prefix.driveC() / "Genesis Emulators";
    fs::create_directories(longFolder);
    fs::copy_file(folder / "genem.exe", longFolder / "genem.exe");
    host.ChangeDirectory("C:\\Genesis Emulators");
    try {
        host.StartProgram("genem.exe -frame 2", WindowStyle::Normal);
        ADD_FAILURE() << "a DOS program cannot be given a long folder name";
    } catch (const HostError& error) {
        EXPECT_NE(std::string(error.what()).find("8.3"), std::string::npos) << error.what();
        EXPECT_NE(std::string(error.what()).find("Genesis Emulators"), std::string::npos);
    }
    EXPECT_EQ(host.tasks().RunningCount(), 0u);
}

TEST_F(DosBoxTest, RedirectionsAndOverlongTailsAreRefusedBeforeStarting) {
    host.ChangeDirectory("C:\\SEGA\\GENEM");
    for (const std::string& line :
         {std::string("genem.exe -frame 2 > C:\\OUT.TXT"), std::string("genem.exe a|b"),
          std::string("genem.exe ") + std::string(127, 'x')}) {
        EXPECT_THROW(host.StartProgram(line, WindowStyle::Normal), HostError) << line;
    }
    EXPECT_FALSE(fs::exists(folder / "TAILOUT.TXT"));
    EXPECT_FALSE(fs::exists(prefix.driveC() / "OUT.TXT"));
    EXPECT_EQ(host.tasks().RunningCount(), 0u);
}

}  // namespace
}  // namespace cartivo::host
