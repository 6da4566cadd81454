#include <filesystem>

#include "tests/launch/launcher_fixture.h"

namespace fs = std::filesystem;

namespace cartivo::test {
namespace {

using launch::CheckBox;

class RunTest : public LauncherTest {
protected:
    RunTest() { controls.language = "1 - USA text in game"; }

    void ExpectNotFound(const std::string& directory) {
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text,
                  "GENEM.EXE or GENNEW.EXE Not found ! Check your path !\r" + directory);
        EXPECT_EQ(boxes.shown[0].style, 16);
        EXPECT_EQ(boxes.shown[0].title, "Where ?...");
        EXPECT_EQ(host.TaskCount(), 0u);
        EXPECT_EQ(host.CurrentDirectory(), "C:\\");
    }
};

TEST_F(RunTest, StartsGenemByItsBareNameInItsOwnDirectory) {
    const fs::path folder = MakeEmulator("C:\\sega\\genem", "genem.exe");
    controls.emulatorPath = "c:\\sega\\genem\\genem.exe";
    controls.imagePath = "C:\\ROMS\\GAME.BIN";
    controls.checks = {{CheckBox::NoSound, 1}, {CheckBox::Z80On, 1}};
    controls.language = "2 - Japanese text in game";
    controls.frames = 10;
    launcher.Run();
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(RecordedRun(folder),
              (std::vector<std::string>{"-nosound", "-japan", "-frame", "10", "-z80", "-nojoy",
                                        "C:\\ROMS\\GAME.BIN", folder.string()}));
    EXPECT_EQ(controls.emulatorPath, "c:\\sega\\genem\\genem.exe");
    EXPECT_EQ(host.CurrentDirectory(), "C:\\sega\\genem");
}

TEST_F(RunTest, EmulatorNamesMatchInAnyLetterCaseAndAreWrittenBackInLowerCase) {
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
        const fs::path folder = MakeEmulator(c.folder, c.file);
        controls.emulatorPath = std::string(c.folder) + "\\" + c.file;
        controls.imagePath = "GAME.BIN";
        launcher.Run();
        EXPECT_TRUE(boxes.shown.empty()) << c.file;
        EXPECT_EQ(controls.emulatorPath, c.rebuilt);
        EXPECT_EQ(RecordedRun(folder).front(), "-frame") << c.file;
        EXPECT_EQ(host.CurrentDirectory(), std::string(c.folder));
        host.ChangeDirectory("C:\\");
    }
}

TEST_F(RunTest, AMissingOrUnknownEmulatorIsReportedAndNothingStarts) {
    MakeEmulator("C:\\EMU", "other.exe");
    MakeEmulator("C:\\EMU", "mygenem.exe");
    struct Case {
        const char* path;
        const char* directory;
    };
    const Case cases[] = {
        {"C:\\SEGA\\genem.exe", "C:\\SEGA\\"},
        {"C:\\EMU\\other.exe", "C:\\EMU\\"},
        {"C:\\EMU\\mygenem.exe", "C:\\EMU\\"},
        {"genem.exe", ""},
        {"EMU\\genem.exe", "EMU\\"},
        {"\\\\server\\share\\genem.exe", "\\\\server\\share\\"},
        {"Q:\\genem.exe", "Q:\\"},
        {"x", ""},
    };
    for (const Case& c : cases) {
        boxes.shown.clear();
        controls.emulatorPath = c.path;
        launcher.Run();
        ExpectNotFound(c.directory);
        EXPECT_EQ(controls.emulatorPath, c.path) << "the path stays as typed";
    }
}

TEST_F(RunTest, AnEmptyEmulatorPathOpensTheSelectorAndStopsQuietly) {
    controls.emulatorPath = "";
    launcher.Run();
    EXPECT_EQ(controls.log, std::vector<std::string>{"ShowEmulatorSelector"});
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(host.TaskCount(), 0u);
}

TEST_F(RunTest, AFailedStartIsReportedAndTheDirectoriesArePutBack) {
    fs::create_directories(prefix.driveC() / "EMU");
    WriteFile(prefix.driveC() / "EMU" / "genem.exe", "not a program");
    const fs::path d = prefix.AddDrive('D');
    fs::create_directories(d / "WORK");
    host.ChangeDirectory("D:\\WORK");
    host.ChangeDrive("D:");
    controls.emulatorPath = "C:\\EMU\\genem.exe";
    launcher.Run();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].style, 16);
    EXPECT_EQ(boxes.shown[0].text.rfind("Cannot start genem.exe in C:\\EMU\\\r", 0), 0u)
        << boxes.shown[0].text;
    EXPECT_NE(boxes.shown[0].text.find("neither a native program nor a DOS program"),
              std::string::npos);
    EXPECT_EQ(host.CurrentDirectory(), "D:\\WORK");
    host.ChangeDrive("C:");
    EXPECT_EQ(host.CurrentDirectory(), "C:\\");
}

TEST_F(RunTest, TheDosEmulatorRunsInDosBoxWithTheCommandLine) {
    fs::create_directories(prefix.driveC() / "SEGA" / "GENEM");
    fs::copy_file(fs::path(CARTIVO_FIXTURE_DIR) / "TAILDIR.EXE",
                  prefix.driveC() / "SEGA" / "GENEM" / "GENEM.EXE");
    controls.emulatorPath = "C:\\SEGA\\GENEM\\GENEM.EXE";
    controls.imagePath = "C:\\ROMS\\SONIC.BIN";
    controls.checks = {{CheckBox::Joypad, 1}, {CheckBox::FakeZ80, 1}};
    launcher.Run();
    EXPECT_TRUE(boxes.shown.empty());
    const fs::path out = prefix.driveC() / "SEGA" / "GENEM" / "TAILOUT.TXT";
    AwaitEveryTaskEnded();
    EXPECT_EQ(ReadFile(out), " -frame 2 -fakedz80 C:\\ROMS\\SONIC.BIN\r\nC:\\SEGA\\GENEM\r\n");
}

}  // namespace
}  // namespace cartivo::test
