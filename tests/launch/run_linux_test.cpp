// SPDX-License-Identifier: GPL-3.0-or-later
// Runs that only the Linux host shows: DOS emulators in DOSBox with the nasm fixtures, links in
// the unpack folder, and a hand-made dosdevices folder.
#include <algorithm>
#include <filesystem>

#include "tests/launch/launcher_fixture.h"

namespace fs = std::filesystem;

namespace cartivo::test {
namespace {

using launch::CheckBox;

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

// A DOS emulator, the stand-in that writes its tail and copies the file its tail names.
class DosRunTest : public RunTest {
protected:
    DosRunTest() {
        fs::create_directories(emulatorFolder);
        fs::copy_file(fs::path(CARTIVO_FIXTURE_DIR) / "TAILDIR.EXE", emulatorFolder / "GENEM.EXE");
        controls.emulatorPath = "C:\\SEGA\\GENEM\\GENEM.EXE";
        controls.checks = {{CheckBox::Joypad, 1}};
    }

    // Runs the emulator on the image; gives the tail it got and what it read from its last word.
    std::pair<std::string, std::string> RunOn(const std::string& image) {
        fs::remove(emulatorFolder / "TAILOUT.TXT");
        fs::remove(emulatorFolder / "TAILCOPY.BIN");
        controls.imagePath = image;
        launcher.Run();
        AwaitEveryTaskEnded();
        const std::string out = ReadFile(emulatorFolder / "TAILOUT.TXT");
        return {out.substr(0, out.find("\r\n")), ReadFile(emulatorFolder / "TAILCOPY.BIN")};
    }

    // Every entry of a native folder, hidden ones and dangling links included, in byte order.
    static std::vector<std::string> Entries(const fs::path& folder) {
        std::vector<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path emulatorFolder = prefix.driveC() / "SEGA" / "GENEM";
    fs::path unpackFolder = prefix.driveC() / "CV.TMP";
};

TEST_F(DosRunTest, AnImageDosCannotOpenReachesItUnderAShortNameInTheUnpackFolder) {
    const fs::path roms = prefix.AddDrive('D', prefix.path() / "My Roms");
    WriteFile(roms / "Streets of Rage 2 (USA).bin", "streets");
    WriteFile(roms / "Streets of Rage 3 (USA).bin", "streets 3");
    WriteFile(roms / "Pok\xC3\xA9mon Caf\xC3\xA9.md", "pokemon");
    WriteFile(roms / "\212ega Rally (Europe).bin", "sega rally");
    WriteFile(roms / "GAME.BIN", "short");
    WriteFile(roms / "NUL.BIN", "not the device");
    WriteFile(roms / "com1.smd", "not the port");
    WriteFile(roms / "GAME.BIN ", "blank-ended");
    WriteFile(prefix.driveC() / "ROMS" / "Sonic the Hedgehog.bin", "sonic");
    // DOS opens full paths of at most 80 characters.
    std::string deep = "C:";
    for (int i = 0; i < 7; ++i)
        deep += "\\AAAAAAAA";
    deep += "\\BB";
    WriteFile(Native(deep) / "FFFFFFF.BIN", "eighty");
    WriteFile(Native(deep) / "FFFFFFFF.BIN", "eighty-one");
    const std::string onZ = "Z:" + (prefix.driveC() / "ROMS" / "Sonic the Hedgehog.bin").string();
    struct Case {
        std::string image;
        std::string given;  // the emulator's tail after the flags
        std::string read;   // what DOS read from it
    };
    const Case cases[] = {
        {"D:\\GAME.BIN", "D:\\GAME.BIN", "short"},  // DOS opens it: unchanged
        {onZ, "C:\\CV.TMP\\SONIC_TH.BIN", "sonic"},
        {"D:\\Streets of Rage 2 (USA).bin", "C:\\CV.TMP\\STREETS_.BIN", "streets"},
        {"D:\\Streets of Rage 3 (USA).bin", "C:\\CV.TMP\\STREET~1.BIN", "streets 3"},
        {"D:\\Pok\xC3\xA9mon Caf\xC3\xA9.md", "C:\\CV.TMP\\POKEMON_.MD", "pokemon"},
        // Bytes that are not UTF-8 are Windows-1252, as the Windows version wrote them.
        {"D:\\\212ega Rally (Europe).bin", "C:\\CV.TMP\\SEGA_RAL.BIN", "sega rally"},
        // The same image by another path keeps the place it has.
        {"..\\..\\ROMS\\Sonic the Hedgehog.bin", "C:\\CV.TMP\\SONIC_TH.BIN", "sonic"},
        // DOS would open the device, not the file.
        {"D:\\NUL.BIN", "C:\\CV.TMP\\_NUL.BIN", "not the device"},
        {"D:\\com1.smd", "C:\\CV.TMP\\_COM1.SMD", "not the port"},
        // DOS drops the blank and would open the other GAME.BIN.
        {"D:\\GAME.BIN ", "C:\\CV.TMP\\GAME.BIN", "blank-ended"},
        {deep + "\\FFFFFFF.BIN", deep + "\\FFFFFFF.BIN", "eighty"},
        {deep + "\\FFFFFFFF.BIN", "C:\\CV.TMP\\FFFFFFFF.BIN", "eighty-one"},
    };
    for (const Case& c : cases) {
        const auto [tail, read] = RunOn(c.image);
        EXPECT_TRUE(boxes.shown.empty()) << c.image << ": " << boxes.shown.front().text;
        EXPECT_EQ(tail, " -frame 2 " + c.given) << c.image;
        EXPECT_EQ(read, c.read) << c.image << ": DOS opened what it was given";
        EXPECT_EQ(controls.imagePath, c.image) << "the image text is never changed";
    }
    EXPECT_TRUE(fs::is_symlink(unpackFolder / "STREETS_.BIN"));

    // The next packed image's Run clears the folder: the links go, never what they point to.
    launch::UnpackFolder(host, host).Clear();
    EXPECT_FALSE(fs::exists(unpackFolder));
    EXPECT_EQ(ReadFile(roms / "Streets of Rage 2 (USA).bin"), "streets");
    EXPECT_EQ(ReadFile(prefix.driveC() / "ROMS" / "Sonic the Hedgehog.bin"), "sonic");
}

// A C:\CV.TMP that is a link is never placed into: the link goes, the folder it led to keeps
// what it holds, and the image is placed in a folder of the launcher's own.
TEST_F(DosRunTest, AnImageIsNeverPlacedThroughALinkedUnpackFolder) {
    const fs::path victim = prefix.path() / "My Documents";
    WriteFile(victim / "LETTER.TXT", "letter");
    fs::create_directory_symlink(victim, unpackFolder);
    WriteFile(prefix.driveC() / "ROMS" / "Sonic the Hedgehog.bin", "sonic");
    const auto [tail, read] = RunOn("C:\\ROMS\\Sonic the Hedgehog.bin");
    EXPECT_TRUE(boxes.shown.empty()) << boxes.shown.front().text;
    EXPECT_EQ(tail, " -frame 2 C:\\CV.TMP\\SONIC_TH.BIN");
    EXPECT_EQ(read, "sonic");
    EXPECT_FALSE(fs::is_symlink(unpackFolder));
    EXPECT_EQ(Entries(victim), std::vector<std::string>{"LETTER.TXT"});
}

// DOSBox starts no program from a current folder longer than 70 characters, and says
// nothing: Run says so, naming the limit, and nothing starts.
TEST_F(DosRunTest, AnEmulatorFolderLongerThanDosTakesIsReportedNamingTheLimit) {
    std::string folder = "C:";
    for (int i = 0; i < 7; ++i)
        folder += "\\AAAAAAAA";
    folder += "\\BBBBB";
    fs::create_directories(Native(folder));
    fs::copy_file(emulatorFolder / "GENEM.EXE", Native(folder) / "GENEM.EXE");
    controls.emulatorPath = folder + "\\GENEM.EXE";
    controls.imagePath = "C:\\ROMS\\GAME.BIN";
    launcher.Run();
    AwaitEveryTaskEnded();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].title, "Run");
    EXPECT_NE(boxes.shown[0].text.find(folder + " is 71 characters long, and DOS takes at most 70"),
              std::string::npos)
        << boxes.shown[0].text;
    EXPECT_FALSE(fs::exists(Native(folder) / "TAILOUT.TXT"));
}

TEST_F(DosRunTest, AnImageThatCannotBePlacedIsReportedAndNothingStarts) {
    prefix.AddDrive('D', prefix.path() / "My Roms");
    for (const std::string& image :
         {std::string("D:\\No Such Game (USA).bin"), std::string("Q:\\GAME.BIN"),
          "Z:" + prefix.driveC().string()}) {
        boxes.shown.clear();
        controls.imagePath = image;
        launcher.Run();
        ASSERT_EQ(boxes.shown.size(), 1u) << image;
        EXPECT_EQ(boxes.shown[0].style, 16);
        EXPECT_EQ(boxes.shown[0].title, "Run");
        EXPECT_EQ(boxes.shown[0].text.rfind("Cannot give the image " + image + " to genem.exe", 0),
                  0u)
            << boxes.shown[0].text;
        EXPECT_EQ(host.TaskCount(), 0u) << image;
        EXPECT_EQ(host.CurrentDirectory(), "C:\\") << "the directories are put back";
        EXPECT_FALSE(fs::exists(unpackFolder)) << "a Run that places nothing leaves no folder";
    }
    EXPECT_FALSE(fs::exists(emulatorFolder / "TAILOUT.TXT"));
}

TEST_F(DosRunTest, EveryRunOfAnImageUsesThePlaceItAlreadyHas) {
    const fs::path roms = prefix.AddDrive('D', prefix.path() / "My Roms");
    WriteFile(roms / "Streets of Rage 2 (USA).bin", "streets");
    WriteFile(roms / "Streets of Rage 3 (USA).bin", "streets 3");
    WriteFile(roms / "Other.bin", "other");
    WriteFile(prefix.driveC() / "ROMS" / "Sonic the Hedgehog.bin", "sonic");
    // Names that lead elsewhere or that DOS cannot open are no place for an image.
    fs::create_directories(unpackFolder);
    fs::create_symlink(roms / "Other.bin", unpackFolder / "STREETS_.BIN");
    fs::create_symlink(prefix.driveC() / "ROMS" / "Sonic the Hedgehog.bin",
                       unpackFolder / "Sonic the Hedgehog.bin");
    const std::string streets2 = "D:\\Streets of Rage 2 (USA).bin";
    const std::string onZ = "Z:" + (roms / "Streets of Rage 2 (USA).bin").string();
    struct Case {
        std::string image;
        std::string given;
        std::string read;
    };
    const Case cases[] = {
        {streets2, "C:\\CV.TMP\\STREET~1.BIN", "streets"},
        {streets2, "C:\\CV.TMP\\STREET~1.BIN", "streets"},
        {"D:\\Streets of Rage 3 (USA).bin", "C:\\CV.TMP\\STREET~2.BIN", "streets 3"},
        {onZ, "C:\\CV.TMP\\STREET~1.BIN", "streets"},  // another path to the same file
        {"D:\\Streets of Rage 3 (USA).bin", "C:\\CV.TMP\\STREET~2.BIN", "streets 3"},
        {"C:\\ROMS\\Sonic the Hedgehog.bin", "C:\\CV.TMP\\SONIC_TH.BIN", "sonic"},
        {"C:\\CV.TMP\\Sonic the Hedgehog.bin", "C:\\CV.TMP\\SONIC_TH.BIN", "sonic"},
    };
    for (const Case& c : cases) {
        const auto [tail, read] = RunOn(c.image);
        EXPECT_TRUE(boxes.shown.empty()) << c.image << ": " << boxes.shown.front().text;
        EXPECT_EQ(tail, " -frame 2 " + c.given) << c.image;
        EXPECT_EQ(read, c.read) << c.image;
    }
    EXPECT_EQ(Entries(unpackFolder),
              (std::vector<std::string>{"SONIC_TH.BIN", "STREETS_.BIN", "STREET~1.BIN",
                                        "STREET~2.BIN", "Sonic the Hedgehog.bin"}));
    EXPECT_EQ(ReadFile(unpackFolder / "STREETS_.BIN"), "other");
}

TEST_F(DosRunTest, ANameAnyEntryOfTheFolderHoldsIsNotTaken) {
    const fs::path roms = prefix.AddDrive('D', prefix.path() / "My Roms");
    WriteFile(roms / "Streets of Rage 2 (USA).bin", "streets");
    fs::create_directories(unpackFolder / "STREETS_.BIN");
    fs::create_symlink(roms / "Gone.bin", unpackFolder / "STREET~1.BIN");  // its file has gone
    WriteFile(unpackFolder / "street~2.bin", "lower case");  // DOS names ignore letter case
    const auto [tail, read] = RunOn("D:\\Streets of Rage 2 (USA).bin");
    EXPECT_TRUE(boxes.shown.empty()) << boxes.shown.front().text;
    EXPECT_EQ(tail, " -frame 2 C:\\CV.TMP\\STREET~3.BIN");
    EXPECT_EQ(read, "streets");
    EXPECT_EQ(Entries(unpackFolder), (std::vector<std::string>{"STREETS_.BIN", "STREET~1.BIN",
                                                               "STREET~3.BIN", "street~2.bin"}));
    EXPECT_EQ(ReadFile(unpackFolder / "street~2.bin"), "lower case");
}

TEST_F(DosRunTest, AFailedStartTakesBackThePlaceItMade) {
    // DOS cannot start a program in a folder of a long name; the image is placed before that.
    const fs::path longFolder = prefix.driveC() / "My Emulators";
    fs::create_directories(longFolder);
    fs::copy_file(fs::path(CARTIVO_FIXTURE_DIR) / "TAILDIR.EXE", longFolder / "GENEM.EXE");
    const fs::path roms = prefix.AddDrive('D', prefix.path() / "My Roms");
    WriteFile(roms / "Streets of Rage 2 (USA).bin", "streets");
    const std::string image = "D:\\Streets of Rage 2 (USA).bin";
    const auto runFailing = [&] {
        boxes.shown.clear();
        host.ChangeDirectory("C:\\");
        controls.emulatorPath = "C:\\My Emulators\\GENEM.EXE";
        controls.imagePath = image;
        launcher.Run();
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text.rfind("Cannot start genem.exe in C:\\My Emulators\\\r", 0),
                  0u)
            << boxes.shown[0].text;
        EXPECT_EQ(host.TaskCount(), 0u);
        EXPECT_EQ(host.CurrentDirectory(), "C:\\");
        EXPECT_EQ(ReadFile(roms / "Streets of Rage 2 (USA).bin"), "streets");
    };

    runFailing();
    EXPECT_FALSE(fs::exists(unpackFolder)) << "the folder this Run made goes with its entry";

    // A folder that was there stays, with what it held.
    fs::create_directories(unpackFolder);
    WriteFile(unpackFolder / "OTHER.BIN", "other");
    runFailing();
    EXPECT_EQ(Entries(unpackFolder), std::vector<std::string>{"OTHER.BIN"});

    // A place an earlier Run made stays: its emulator may still be reading it.
    controls.emulatorPath = "C:\\SEGA\\GENEM\\GENEM.EXE";
    EXPECT_EQ(RunOn(image).first, " -frame 2 C:\\CV.TMP\\STREETS_.BIN");
    runFailing();
    EXPECT_EQ(Entries(unpackFolder), (std::vector<std::string>{"OTHER.BIN", "STREETS_.BIN"}));
}

TEST(FirstStart, AHandMadeDosdevicesWithOnlyDGetsItsCAndShowsOnlyTheFirstRunBoxes) {
    TempPrefix scratch;
    const fs::path fresh = scratch.path() / "fresh";
    const fs::path roms = scratch.path() / "roms";
    fs::create_directories(fresh / "dosdevices");
    fs::create_directories(roms);
    fs::create_directory_symlink(roms, fresh / "dosdevices" / "d:");
    fs::current_path(scratch.path());  // started from a folder on no drive, as from home
    ScriptedMessageBox boxes;
    int ends = 0;
    WindowlessDesktop desktop(&boxes, [&] { ++ends; });
    const std::unique_ptr<host::Host> host = host::MakeHost({fresh, std::vector<fs::path>{}});
    RecordingControls controls;
    launch::Launcher launcher(*host, desktop, controls);
    EXPECT_TRUE(launcher.LoadSettings());
    EXPECT_EQ(fs::read_symlink(fresh / "dosdevices" / "c:"), "../drive_c");
    EXPECT_TRUE(fs::is_directory(fresh / "drive_c"));
    EXPECT_FALSE(fs::exists(fresh / "dosdevices" / "z:")) << "Z: is made only with dosdevices";
    std::vector<std::string> titles;
    for (const ShownBox& box : boxes.shown)
        titles.push_back(box.title);
    EXPECT_EQ(titles, (std::vector<std::string>{"Ouch!", "Check your config !"}));
    EXPECT_EQ(ends, 0);
    EXPECT_TRUE(fs::exists(fresh / "drive_c" / "Cartivo.ini"));
}

}  // namespace
}  // namespace cartivo::test
