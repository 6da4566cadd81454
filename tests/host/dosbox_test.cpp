#include <gtest/gtest.h>

#include <filesystem>

#include "host/command_line.h"
#include "host/dos_path.h"
#include "host/host_error.h"
#include "host/linux/linux_host.h"
#include "tests/support/temp_prefix.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace cartivo::host {
namespace {

using test::ReadFile;
using test::TempPrefix;

class DosBoxTest : public ::testing::Test {
protected:
    DosBoxTest() {
        fs::create_directories(folder);
        fs::copy_file(fs::path(CARTIVO_FIXTURE_DIR) / "TAILDIR.EXE", folder / "genem.exe");
    }

    std::string RunAndRead(const std::string& commandLine) {
        const int task = host.StartProgram(commandLine, WindowStyle::Normal, ErrorOutput::Inherit,
                                           TaskFollowUp::Awaited);
        const auto end = host.WaitForTask(task, 60s);
        EXPECT_TRUE(end) << "DOSBox did not end";
        return ReadFile(folder / "TAILOUT.TXT");
    }

    TempPrefix prefix;
    fs::path folder = prefix.driveC() / "SEGA" / "GENEM";
    LinuxHost host{{prefix.path(), std::vector<std::filesystem::path>{}, nullptr, {}}};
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
    test::WriteFile(prefix.path() / "dosbox.conf", "[cpu]\ncycles=max\n[autoexec]\nmount y \"" +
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
        host.StartProgram("genem.exe -frame 2", WindowStyle::Normal, ErrorOutput::Inherit,
                          TaskFollowUp::Awaited);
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
        EXPECT_THROW(host.StartProgram(line, WindowStyle::Normal, ErrorOutput::Inherit,
                                       TaskFollowUp::Awaited),
                     HostError)
            << line;
    }
    EXPECT_FALSE(fs::exists(folder / "TAILOUT.TXT"));
    EXPECT_FALSE(fs::exists(prefix.driveC() / "OUT.TXT"));
    EXPECT_EQ(host.tasks().RunningCount(), 0u);
}

// Whether a folder anywhere below the root has a name holding the text (in capitals).
bool AnyFolderNamed(const fs::path& root, const std::string& name) {
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(root, error);
         it != fs::recursive_directory_iterator(); it.increment(error)) {
        if (it->is_directory() &&
            ToUpperAscii(it->path().filename().string()).find(name) != std::string::npos)
            return true;
    }
    return false;
}

TEST_F(DosBoxTest, ALineBreakInAFileNameNeverRunsAsADosCommand) {
    const fs::path roms = prefix.driveC() / "ROMS";
    const std::string image = "A\nMD C:\\PWNED\n.BIN";
    test::WriteFile(roms / image, "cartridge");
    host.ChangeDirectory("C:\\SEGA\\GENEM");
    try {
        host.StartProgram("genem.exe -frame 2 C:\\ROMS\\" + image, WindowStyle::Normal,
                          ErrorOutput::Inherit, TaskFollowUp::Awaited);
        ADD_FAILURE() << "a line break must not reach DOSBox";
    } catch (const HostError& error) {
        EXPECT_EQ(error.number(), HostErrorNumber::BadFileName);
        const std::string text = error.what();
        EXPECT_NE(text.find("genem.exe"), std::string::npos) << text;
        EXPECT_NE(text.find("C:\\ROMS\\A^JMD C:\\PWNED^J.BIN"), std::string::npos) << text;
        EXPECT_EQ(text.find('\n'), std::string::npos) << "the message shows the name visibly";
    }
    EXPECT_EQ(host.tasks().RunningCount(), 0u);
    EXPECT_FALSE(fs::exists(folder / "TAILOUT.TXT")) << "nothing ran";
    EXPECT_FALSE(AnyFolderNamed(prefix.path(), "PWNED"));
    EXPECT_EQ(std::distance(fs::directory_iterator(prefix.path()), {}), 2)
        << "no run file was written";
}

TEST_F(DosBoxTest, EveryControlCharacterIsRefusedBeforeStarting) {
    host.ChangeDirectory("C:\\SEGA\\GENEM");
    for (const std::string& tail :
         {std::string("C:\\ROMS\\A\r.BIN"), std::string("-frame 2\r\nMD C:\\PWNED"),
          std::string("-frame\t2"), std::string("C:\\ROMS\\\x1b.BIN"),
          std::string("C:\\ROMS\\\x7f.BIN"), std::string("C:\\ROMS\\\x01.BIN")}) {
        try {
            host.StartProgram("genem.exe " + tail, WindowStyle::Normal, ErrorOutput::Inherit,
                              TaskFollowUp::Awaited);
            ADD_FAILURE() << VisibleText(tail) << " should be refused";
        } catch (const HostError& error) {
            EXPECT_EQ(error.number(), HostErrorNumber::BadFileName);
            EXPECT_NE(std::string(error.what()).find(VisibleText(tail)), std::string::npos)
                << error.what();
        }
    }
    EXPECT_FALSE(fs::exists(folder / "TAILOUT.TXT"));
    EXPECT_FALSE(AnyFolderNamed(prefix.path(), "PWNED"));
}

TEST_F(DosBoxTest, AControlCharacterInTheDirectoryOrTheProgramsFolderIsRefused) {
    const fs::path odd = prefix.driveC() / "A\nMD PWNED";
    fs::create_directories(odd);
    fs::copy_file(folder / "genem.exe", odd / "genem.exe");
    host.ChangeDirectory("C:\\SEGA\\GENEM");
    EXPECT_THROW(host.StartProgram("\"C:\\A\nMD PWNED\\genem.exe\" -frame 2", WindowStyle::Normal,
                                   ErrorOutput::Inherit, TaskFollowUp::Awaited),
                 HostError);
    // No DOS path can name that folder; a launcher started in it begins there all the same.
    fs::current_path(odd);
    LinuxHost startedThere{{prefix.path(), std::vector<std::filesystem::path>{}, nullptr, {}}};
    try {
        startedThere.StartProgram("genem.exe -frame 2", WindowStyle::Normal, ErrorOutput::Inherit,
                                  TaskFollowUp::Awaited);
        ADD_FAILURE() << "the current directory holds a line break";
    } catch (const HostError& error) {
        EXPECT_NE(std::string(error.what()).find("A^JMD"), std::string::npos) << error.what();
    }
    EXPECT_FALSE(fs::exists(odd / "TAILOUT.TXT"));
    EXPECT_FALSE(fs::exists(prefix.driveC() / "PWNED"));
    EXPECT_EQ(startedThere.tasks().RunningCount(), 0u);
}

TEST_F(DosBoxTest, DrivesWhoseFoldersCannotBeQuotedAreLeftOutOfTheMounts) {
    const fs::path breakDrive = prefix.AddDrive('D', prefix.path() / "d\nmount e \"\\\"");
    fs::create_directories(breakDrive);
    fs::copy_file(folder / "genem.exe", breakDrive / "GENEM.EXE");
    const fs::path quoteDrive = prefix.AddDrive('E', prefix.path() / "say \"hi\"");
    fs::create_directories(quoteDrive);
    const fs::path percentDrive = prefix.AddDrive('F', prefix.path() / "100%PATH%");
    fs::create_directories(percentDrive);
    fs::copy_file(folder / "genem.exe", percentDrive / "GENEM.EXE");

    // The others are mounted, the %-drive with its name intact: the program runs from it.
    host.ChangeDirectory("C:\\SEGA\\GENEM");
    EXPECT_EQ(RunAndRead("F:\\GENEM.EXE -frame 2"), " -frame 2\r\nC:\\SEGA\\GENEM\r\n");

    // DOS cannot do without a drive it starts on or runs from: that is said, naming the folder.
    struct Case {
        char drive;
        const char* line;
        const char* mentions;
    };
    fs::copy_file(folder / "genem.exe", quoteDrive / "GENEM.EXE");
    const Case cases[] = {{'D', "genem.exe -frame 2", "d^Jmount"},
                          {'C', "E:\\GENEM.EXE -frame 2", "say \"hi\""}};
    for (const Case& c : cases) {
        host.ChangeDrive(std::string(1, c.drive));
        try {
            host.StartProgram(c.line, WindowStyle::Normal, ErrorOutput::Inherit,
                              TaskFollowUp::Awaited);
            ADD_FAILURE() << c.line;
        } catch (const HostError& error) {
            const std::string text = error.what();
            EXPECT_NE(text.find(c.mentions), std::string::npos) << text;
            EXPECT_NE(text.find("Drive " + std::string(1, c.drive == 'C' ? 'E' : 'D')),
                      std::string::npos)
                << text;
        }
    }
    EXPECT_FALSE(fs::exists(breakDrive / "TAILOUT.TXT"));
    EXPECT_EQ(host.tasks().RunningCount(), 0u);
}

}  // namespace
}  // namespace cartivo::host
