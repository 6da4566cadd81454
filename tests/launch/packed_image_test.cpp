// SPDX-License-Identifier: GPL-3.0-or-later
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <functional>
#include <thread>

#include "host/host_error.h"
#include "tests/launch/launcher_fixture.h"
#include "tests/support/zip_files.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace cartivo::test {
namespace {

using launch::CheckBox;

// Packed runs that need the real host: the unpacker we ship on real archives, DOSBox, killed
// processes and folders swapped meanwhile.
class PackedImageTest : public LauncherTest {
protected:
    PackedImageTest() {
        emulatorFolder = MakeEmulator("C:\\SEGA\\GENEM", "genem.exe");
        controls.emulatorPath = "C:\\SEGA\\GENEM\\genem.exe";
        controls.language = "1 - USA text in game";
        controls.checks[CheckBox::ZipSupport] = 1;
    }

    // The image path the emulator stand-in received last.
    std::string LaunchedImage() {
        const std::vector<std::string> run = RecordedRun(emulatorFolder);
        // The record ends with the working directory, so the image, as the last argument, is the
        // entry before it. A shorter record gives an empty string.
        return run.size() >= 2 ? run[run.size() - 2] : "";
    }

    // Expects one box for the image now in the controls. Before a second call in the same test,
    // boxes.shown must be emptied and an args.txt from an earlier successful run deleted.
    void ExpectUnpackFailure(const std::string& mention) {
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].style, 16);
        EXPECT_EQ(boxes.shown[0].text.rfind("Cannot unpack " + controls.imagePath + "\r", 0), 0u)
            << boxes.shown[0].text;
        EXPECT_NE(boxes.shown[0].text.find(mention), std::string::npos) << boxes.shown[0].text;
        // An emulator started by mistake writes args.txt a little later, so looking before every
        // task has ended could miss it.
        AwaitEveryTaskEnded();
        EXPECT_FALSE(fs::exists(emulatorFolder / "args.txt")) << "the emulator must not start";
    }

    fs::path emulatorFolder;
    // The real folder behind C:\CV.TMP. The fixture does not create it, so a test that needs one
    // left behind makes it itself.
    fs::path unpack = prefix.driveC() / "CV.TMP";
};

TEST_F(PackedImageTest, TheBinImageIsUnpackedAndLaunchedWithTheMarkerBeside) {
    MakeZipWithTool(prefix.driveC() / "ROMS" / "GAME.ZIP",
                    {{"game.smd", "smd image"}, {"game.bin", "bin image"}});
    controls.imagePath = "C:\\ROMS\\GAME.ZIP";
    launcher.Run();
    EXPECT_TRUE(boxes.shown.empty()) << boxes.shown[0].text;
    EXPECT_EQ(LaunchedImage(), "C:\\CV.TMP\\GAME.BIN");
    EXPECT_EQ(ReadFile(unpack / "GEN_CV.TMP"),
              "[Genesis Cartivo]\r\nDon't delete me !\r\nI'll be deleted later...\r\n"
              "C:\\ROMS\\GAME.ZIP\r\n");
    EXPECT_EQ(ReadFile(unpack / "GAME.BIN"), "bin image");
    EXPECT_EQ(controls.imagePath, "C:\\ROMS\\GAME.ZIP") << "Text1 is never changed";
    EXPECT_EQ(controls.log,
              (std::vector<std::string>{"Text4=C:\\SEGA\\GENEM\\genem.exe", "Busy", "NotBusy"}));
}

TEST_F(PackedImageTest, TheUnpackerGetsItsCommandLineFromTheFormerDirectory) {
    const fs::path tools = prefix.path() / "tools";
    fs::create_directories(tools);
    // The script puts a bar after each argument, which shows where one ends and the next begins,
    // and then adds its working directory. Last it creates an empty SONIC.MD, without which the
    // launcher would find no image and not go on to the emulator.
    WriteScript(tools / "pkunzip", "printf '%s|' \"$@\" > \"" +
                                       (prefix.path() / "unpacker.txt").string() + "\"\npwd >> \"" +
                                       (prefix.path() / "unpacker.txt").string() + "\"\n: > \"" +
                                       (unpack / "SONIC.MD").string() + "\"\n");
    // A second host that looks for programs in the tools folder, so PKUNZIP leads to the script.
    // Its launcher shares the fixture's desktop and controls, so its boxes still arrive in
    // boxes.shown.
    const auto recordingHost = host::MakeHost({prefix.path(), std::vector<fs::path>{tools}});
    launch::Launcher recording(*recordingHost, desktop, controls);
    controls.imagePath = "C:\\ROMS\\GAME.ZIP";
    recording.Run();
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(ReadFile(prefix.path() / "unpacker.txt"),
              "C:\\ROMS\\GAME.ZIP|C:\\CV.TMP|" + prefix.driveC().string() + "\n");
    EXPECT_EQ(LaunchedImage(), "C:\\CV.TMP\\SONIC.MD");
}

// The emulator stand-in as the unpacker records the command line that the host was given:
// its program word as argv[0], and each argument.
TEST_F(PackedImageTest, TheUnpackerIsCalledByItsDosNameWithTheArchiveFromItsRoot) {
    const fs::path tools = prefix.path() / "tools";
    fs::create_directories(tools);
    fs::copy_file(CARTIVO_EMULATOR_STAND_IN, tools / "pkunzip");
    const auto recordingHost = host::MakeHost({prefix.path(), std::vector<fs::path>{tools}});
    launch::Launcher recording(*recordingHost, desktop, controls);
    const fs::path roms = prefix.AddDrive('D');
    fs::create_directories(roms / "GAMES");
    fs::create_directories(prefix.driveC() / "ROMS");
    struct Case {
        std::string image;
        std::string given;
    };
    // D:'s current folder is D:\GAMES, C:'s is C:\ROMS, and the current drive is C:.
    const Case cases[] = {
        {"C:\\ROMS\\GAME.ZIP", "C:\\ROMS\\GAME.ZIP"},
        {"D:GAME.ZIP", "D:\\GAMES\\GAME.ZIP"},
        {"D:..\\GAME.ZIP", "D:\\GAME.ZIP"},
        {"GAME.ZIP", "C:\\ROMS\\GAME.ZIP"},
        {"\\GAME.ZIP", "C:\\GAME.ZIP"},
        {"D:\\GAME.ZIP", "D:\\GAME.ZIP"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.image);
        // The order matters: each call sets the current folder of its drive and makes that drive
        // the current one, so C: has to come last.
        recordingHost->ChangeDirectory("D:\\GAMES");
        recordingHost->ChangeDirectory("C:\\ROMS");
        // Without this, a run that never started the unpacker would be compared with the record of
        // the case before.
        fs::remove(tools / "args.txt");
        boxes.shown.clear();
        controls.imagePath = c.image;
        recording.Run();
        EXPECT_EQ(
            RecordedRun(tools),
            (std::vector<std::string>{c.given, "C:\\CV.TMP", (prefix.driveC() / "ROMS").string()}));
        EXPECT_EQ(StartedAs(tools), "PKUNZIP");
        ASSERT_EQ(boxes.shown.size(), 1u);
        // This box shows that the run got past the unpacker and on to the search for an image.
        EXPECT_NE(boxes.shown[0].text.find("holds no"), std::string::npos) << boxes.shown[0].text;
    }
}

TEST_F(PackedImageTest, ArchivePathsWithTwoBlanksInARowAndImagesWithAccentsAreUnpacked) {
    // Splitting the command line at blanks and joining it again would turn the two blanks into
    // one, and the archive would not be found.
    MakeZipWithTool(prefix.driveC() / "MY  ROMS" / "GAME.ZIP", {{"game.bin", "x"}});
    EXPECT_EQ(launcher.UnpackCartridge("C:\\MY  ROMS\\GAME.ZIP", 1), "C:\\CV.TMP\\GAME.BIN");
    MakeZipWithPython(prefix.driveC() / "ROMS" / "CAFE.ZIP",
                      "z.writestr('Pok\\u00e9mon Caf\\u00e9 (Japan).md', 'x')");
    // The accent is dropped, letters become capitals, the blank becomes an underscore and the name
    // is cut to eight characters: "Pokémon Café (Japan)" gives POKEMON_.
    EXPECT_EQ(launcher.UnpackCartridge("C:\\ROMS\\CAFE.ZIP", 1), "C:\\CV.TMP\\POKEMON_.MD");
    EXPECT_TRUE(boxes.shown.empty()) << boxes.shown.front().text;
}

TEST_F(PackedImageTest, AnEmptyUnpackFolderLeftBehindIsUsedAsItStands) {
    // There is no marker in it, unlike in a folder that an earlier run has filled.
    fs::create_directories(unpack);
    MakeZipWithTool(prefix.driveC() / "ROMS" / "GAME.ZIP", {{"game.md", "md"}});
    EXPECT_EQ(launcher.UnpackCartridge("C:\\ROMS\\GAME.ZIP", 1), "C:\\CV.TMP\\GAME.MD");
    EXPECT_TRUE(boxes.shown.empty()) << boxes.shown.front().text;
    EXPECT_TRUE(fs::exists(unpack / "GEN_CV.TMP"));
}

TEST_F(PackedImageTest, ArchivesWithoutAnImageOrUnreadableOnesAreReported) {
    MakeZipWithTool(prefix.driveC() / "ROMS" / "MGD.ZIP", {{"game.mgd", "mgd"}});
    controls.imagePath = "C:\\ROMS\\MGD.ZIP";
    launcher.Run();
    ExpectUnpackFailure("no .BIN, .MD or .SMD");

    boxes.shown.clear();
    // Starts like a ZIP file but holds no archive, so it is the unpacker that turns it down, and
    // its own error line must reach the box.
    WriteFile(prefix.driveC() / "ROMS" / "BAD.ZIP", "PK\x03\x04 broken");
    controls.imagePath = "C:\\ROMS\\BAD.ZIP";
    launcher.Run();
    ExpectUnpackFailure("pkunzip: C:\\ROMS\\BAD.ZIP: ");
}

// Counts how often a folder is opened, as each listing of it does.
class FolderOpenCounter {
public:
    // Non-blocking, so that the read in Count fails once no event is waiting and ends the loop
    // there, where a blocking one would wait for ever.
    explicit FolderOpenCounter(const fs::path& folder)
        : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        EXPECT_GE(fd_, 0);
        // Closes are watched too: the kernel merges identical events that follow each other.
        EXPECT_GE(inotify_add_watch(fd_, folder.c_str(), IN_OPEN | IN_CLOSE_NOWRITE), 0);
    }
    ~FolderOpenCounter() { close(fd_); }
    // The object owns the descriptor; a copy would close it a second time.
    FolderOpenCounter(const FolderOpenCounter&) = delete;
    FolderOpenCounter& operator=(const FolderOpenCounter&) = delete;

    // Reads the queue empty, so a second call would count only what was opened since the first.
    int Count() {
        int opens = 0;
        // The events are read in place through a cast pointer, so the buffer needs their
        // alignment.
        alignas(inotify_event) char buffer[1 << 16];
        ssize_t length = 0;
        while ((length = read(fd_, buffer, sizeof buffer)) > 0) {
            for (char* at = buffer; at < buffer + length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                // A watch on a folder also reports its entries, and those events carry a name. A
                // length of 0 means that the folder itself was opened.
                if ((event->mask & IN_OPEN) && (event->mask & IN_ISDIR) && event->len == 0)
                    ++opens;
                // An overflow means that events were lost and the count is unknown. Adding 1048576
                // makes a check against a small upper limit fail rather than pass by chance.
                if (event->mask & IN_Q_OVERFLOW)
                    opens += 1 << 20;
                // Events vary in size: the fixed part is followed by len bytes of name, padding
                // included.
                at += sizeof(inotify_event) + event->len;
            }
        }
        return opens;
    }

private:
    int fd_;
};

TEST_F(PackedImageTest, AnUnpackFolderOfManyFilesWithoutAnImageIsListedOnceNotAtEverySearch) {
    fs::create_directories(unpack);
    // None of these is an image, so the search has to try every ending it knows and still find
    // nothing.
    for (int i = 0; i < 400; ++i)
        WriteFile(unpack / ("NOTE" + std::to_string(i) + ".TXT"), "x");
    FolderOpenCounter listings(unpack);
    EXPECT_EQ(launch::UnpackFolder(host, host).FindUnpackedImage(), "");
    EXPECT_LE(listings.Count(), 1) << "each of the poll's searches listed the folder again";
}

TEST_F(PackedImageTest, ThePollKeepsItsChoiceAmongSeveralImages) {
    struct Case {
        std::vector<std::pair<std::string, std::string>> files;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {{{"b.smd", "s"}, {"a.md", "m"}}, "C:\\CV.TMP\\A.MD"},
        {{{"z.smd", "s"}, {"y.md", "m"}, {"x.bin", "b"}}, "C:\\CV.TMP\\X.BIN"},
        {{{"b.bin", "1"}, {"a.bin", "2"}, {"_.bin", "3"}}, "C:\\CV.TMP\\A.BIN"},
        {{{"only.smd", "s"}, {"notes.txt", "t"}}, "C:\\CV.TMP\\ONLY.SMD"},
    };
    // The archives are unpacked in turn into the same folder, so the clearing is tested along the
    // way: A.BIN from SET2 would beat ONLY.SMD from SET3 if it were still there.
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const fs::path archive = prefix.driveC() / "ROMS" / ("SET" + std::to_string(i) + ".ZIP");
        MakeZipWithTool(archive, cases[i].files);
        EXPECT_EQ(launcher.UnpackCartridge("C:\\ROMS\\" + archive.filename().string(), 1),
                  cases[i].expected);
    }
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(PackedImageTest, AnUnpackerThatHangsIsStoppedAtTheLimit) {
    const fs::path tools = prefix.path() / "tools";
    fs::create_directories(tools);
    // With exec the shell becomes the sleeping process, so stopping the unpacker stops the sleep
    // itself and leaves no child behind.
    WriteScript(tools / "pkunzip", "exec sleep 30\n");
    const auto slowHost = host::MakeHost({prefix.path(), std::vector<fs::path>{tools}});
    launch::Launcher slow(*slowHost, desktop, controls);
    // Far below the 30 seconds of the sleep, so the limit is sure to be reached first, and the
    // test need not wait for the usual 60 seconds.
    slow.SetUnpackTimeLimit(300ms);
    // No such archive is made, and none is needed: the script does not look at its arguments.
    controls.imagePath = "C:\\ROMS\\GAME.ZIP";
    slow.Run();
    ExpectUnpackFailure("did not finish");
    EXPECT_EQ(slowHost->TaskCount(), 0u);
}

TEST_F(PackedImageTest, AnUnpackerThatCannotBeStartedIsReported) {
    const char* path = getenv("PATH");
    // Copied before setenv is called, since that may invalidate the pointer that getenv returned.
    const std::string savedPath = path ? path : "";
    // PATH leads to a folder that is not there, and the host below gets an empty list of program
    // folders, so pkunzip is found in neither.
    setenv("PATH", (prefix.path() / "empty").c_str(), 1);
    const auto bareHost = host::MakeHost({prefix.path(), std::vector<fs::path>{}});
    launch::Launcher bare(*bareHost, desktop, controls);
    controls.imagePath = "C:\\ROMS\\GAME.ZIP";
    bare.Run();
    // Put back before the checks, because the environment belongs to the whole process and later
    // tests need it.
    setenv("PATH", savedPath.c_str(), 1);
    ExpectUnpackFailure("cannot be started");
    EXPECT_TRUE(fs::exists(unpack / "GEN_CV.TMP")) << "the marker is there for the next clearing";
}

TEST_F(PackedImageTest, AnUnpackFolderThatCannotBePreparedIsReported) {
    MakeZipWithTool(prefix.driveC() / "ROMS" / "GAME.ZIP", {{"game.bin", "bin"}});
    controls.imagePath = "C:\\ROMS\\GAME.ZIP";

    // A folder of no ordinary file is left by the clearing and used as it stands; the next
    // clearing cannot remove it for the sub-folder, and says so.
    fs::create_directories(unpack / "SUB");
    launcher.Run();
    EXPECT_TRUE(boxes.shown.empty()) << boxes.shown.front().text;
    EXPECT_EQ(LaunchedImage(), "C:\\CV.TMP\\GAME.BIN");
    // The record of the successful run would otherwise look like an emulator started by the
    // failing one.
    fs::remove(emulatorFolder / "args.txt");
    launcher.Run();
    ExpectUnpackFailure("C:\\CV.TMP");

    boxes.shown.clear();
    // SUB is still in the way as well, yet the box must now speak of the read-only file.
    WriteFile(unpack / "LOCKED.BIN", "x");
    fs::permissions(unpack / "LOCKED.BIN", fs::perms::owner_read);
    launcher.Run();
    ExpectUnpackFailure("read-only");
}

// The unpacker's staging folders in the unpack folder.
std::vector<fs::path> StagingFoldersIn(const fs::path& folder) {
    std::vector<fs::path> found;
    // The iterator throws when the folder does not exist, so callers make sure that it does.
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename().string().starts_with(".pkunzip-"))
            found.push_back(entry.path());
    }
    return found;
}

TEST_F(PackedImageTest, AnUnpackerKilledPartWayDoesNotStopTheNextPackedRun) {
    // Enough data that the unpacker is still writing when it is killed.
    MakeZipWithPython(prefix.driveC() / "ROMS" / "BIG.ZIP",
                      "for i in range(48):\n"
                      "    z.writestr('PART%02d.BIN' % i, bytes(4 << 20), zipfile.ZIP_DEFLATED)\n");
    MakeZipWithTool(prefix.driveC() / "ROMS" / "GAME.ZIP", {{"game.bin", "bin image"}});

    // The unpack folder as a Run leaves it, with the unpacker killed once it has begun writing.
    fs::create_directories(unpack);
    WriteFile(unpack / "GEN_CV.TMP", "marker");
    // The unpacker is started directly rather than through the launcher, so that the test has its
    // process id and can choose the moment to kill it.
    const std::string unpacker = std::string(CARTIVO_BIN_DIR) + "/pkunzip";
    // The child either becomes the unpacker or leaves through _exit, so it never returns into the
    // test program and runs the remaining tests a second time.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::execl(unpacker.c_str(), "pkunzip", "C:\\ROMS\\BIG.ZIP", "C:\\CV.TMP", nullptr);
        ::_exit(127);
    }
    bool writing = false;
    // Looks about once a millisecond, up to 20000 times, so an unpacker that never writes fails
    // the test after some 20 seconds and does not hang it.
    for (int i = 0; i < 20000 && !writing; ++i) {
        for (const fs::path& staging : StagingFoldersIn(unpack)) {
            std::error_code ignored;
            // The staging folder may change between the listing and this look; the form with an
            // error code does not throw then.
            writing = writing || !fs::is_empty(staging, ignored);
        }
        if (!writing)
            std::this_thread::sleep_for(1ms);
    }
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(writing) << "the unpacker never began writing";
    ASSERT_TRUE(WIFSIGNALED(status)) << "the unpacker finished before it was killed";
    // Without a staging folder left behind, the run below would have nothing unusual to clear and
    // would prove nothing.
    ASSERT_EQ(StagingFoldersIn(unpack).size(), 1u);

    controls.imagePath = "C:\\ROMS\\GAME.ZIP";
    launcher.Run();
    EXPECT_TRUE(boxes.shown.empty()) << boxes.shown.front().text;
    EXPECT_EQ(LaunchedImage(), "C:\\CV.TMP\\GAME.BIN");
    EXPECT_TRUE(StagingFoldersIn(unpack).empty());
    // GAME.BIN sorts before PART00.BIN, so the image launched would not give away a part left over
    // from the killed unpacker.
    EXPECT_FALSE(fs::exists(unpack / "PART00.BIN"));
}

TEST_F(PackedImageTest, OnlyTheUnpackersOwnHiddenFoldersAreCleared) {
    // Lookalikes that the unpacker never makes: each keeps the folder, and stays whole.
    const fs::path outside = prefix.path() / "outside";
    fs::create_directories(outside);
    WriteFile(outside / "KEEP.BIN", "keep");
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
    };
    // Each row misses the unpacker's own pattern, .pkunzip- and six letters or digits, in one way:
    // a link in place of a folder, two characters, seven, an underscore among the six, and another
    // prefix.
    const Case cases[] = {
        {".pkunzip-AbC123", [&](const fs::path& p) { fs::create_directory_symlink(outside, p); }},
        {".pkunzip-AB", [](const fs::path& p) { fs::create_directories(p); }},
        {".pkunzip-AbC1234", [](const fs::path& p) { fs::create_directories(p); }},
        {".pkunzip-AbC_23", [](const fs::path& p) { fs::create_directories(p); }},
        {".other", [](const fs::path& p) { fs::create_directories(p); }},
    };
    MakeZipWithTool(prefix.driveC() / "ROMS" / "GAME.ZIP", {{"game.bin", "bin image"}});
    controls.imagePath = "C:\\ROMS\\GAME.ZIP";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.shown.clear();
        fs::create_directories(unpack);
        WriteFile(unpack / "GEN_CV.TMP", "marker");
        c.make(unpack / c.name);
        // Writing through the link would add a file to the folder outside, which has its own
        // KEEP.BIN to look for.
        if (!fs::is_symlink(unpack / c.name))
            WriteFile(unpack / c.name / "THEIRS.TXT", "theirs");
        launcher.Run();
        ExpectUnpackFailure("not empty");
        EXPECT_EQ(ReadFile(unpack / c.name /
                           (fs::is_symlink(unpack / c.name) ? "KEEP.BIN" : "THEIRS.TXT")),
                  fs::is_symlink(unpack / c.name) ? "keep" : "theirs");
        // Removes a link itself and does not follow it, so the folder outside remains for the
        // check after the loop.
        fs::remove_all(unpack);
    }
    EXPECT_EQ(ReadFile(outside / "KEEP.BIN"), "keep");
}

TEST_F(PackedImageTest, ThePackedImageRunsInDosBoxToo) {
    fs::copy_file(fs::path(CARTIVO_FIXTURE_DIR) / "TAILDIR.EXE", emulatorFolder / "genem.exe",
                  fs::copy_options::overwrite_existing);
    // The blank in the name becomes an underscore, so the image path stays one word on the DOS
    // command line.
    MakeZipWithTool(prefix.driveC() / "ROMS" / "GAME.ZIP", {{"Sonic 2.bin", "image"}});
    controls.imagePath = "C:\\ROMS\\GAME.ZIP";
    launcher.Run();
    EXPECT_TRUE(boxes.shown.empty());
    const fs::path out = emulatorFolder / "TAILOUT.TXT";
    // Run does not wait for the emulator, so the output can be read only after its task has ended.
    AwaitEveryTaskEnded();
    // The program writes its command tail, which in DOS begins with the blank after the program
    // name, and then its current directory.
    EXPECT_EQ(ReadFile(out), " -frame 2 -nojoy C:\\CV.TMP\\SONIC_2.BIN\r\nC:\\SEGA\\GENEM\r\n");
}

}  // namespace
}  // namespace cartivo::test

namespace cartivo::test {
namespace {

// C:\CV.TMP may be a link (made by hand, by a sync tool, restored from a backup): clearing it
// removes the link, never what the folder it leads to holds, and a packed Run unpacks into
// a folder of its own.
TEST_F(PackedImageTest, AnUnpackFolderThatIsALinkGoesAloneAndWhatItLeadsToStays) {
    const fs::path victim = prefix.path() / "My Documents";
    MakeZipWithTool(prefix.driveC() / "ROMS" / "GAME.ZIP", {{"game.bin", "bin image"}});
    const std::vector<std::string> steps = {"Quit", "packed Run"};
    for (const std::string& step : steps) {
        SCOPED_TRACE(step);
        fs::create_directories(victim);
        WriteFile(victim / "LETTER.TXT", "letter");
        // Named like the marker on purpose: a clearing that followed the link would take this
        // folder for an unpack folder and delete the file.
        WriteFile(victim / "GEN_CV.TMP", "not a marker");
        WriteFile(victim / "PHOTO.BIN", "photo");
        // Throws when C:\CV.TMP already exists, so each step has to leave it gone. Quit does that
        // by itself, and after the packed run the call of Clear below does.
        fs::create_directory_symlink(victim, unpack);
        boxes.shown.clear();
        if (step == "Quit") {
            EXPECT_EQ(launcher.Quit(), launch::QuitOutcome::Ended);
        } else {
            fs::remove(emulatorFolder / "args.txt");
            controls.imagePath = "C:\\ROMS\\GAME.ZIP";
            launcher.Run();
            EXPECT_EQ(LaunchedImage(), "C:\\CV.TMP\\GAME.BIN");
            EXPECT_FALSE(fs::is_symlink(unpack)) << "unpacked into a folder of its own";
            EXPECT_EQ(ReadFile(unpack / "GAME.BIN"), "bin image");
            launch::UnpackFolder(host, host).Clear();
        }
        EXPECT_TRUE(boxes.shown.empty()) << boxes.shown[0].text;
        // exists follows a link and is false for one that leads nowhere, so a link left behind has
        // to be asked about separately.
        EXPECT_FALSE(fs::exists(unpack) || fs::is_symlink(unpack));
        EXPECT_EQ(ReadFile(victim / "LETTER.TXT"), "letter");
        EXPECT_EQ(ReadFile(victim / "GEN_CV.TMP"), "not a marker");
        EXPECT_EQ(ReadFile(victim / "PHOTO.BIN"), "photo");
        // Still three files, so nothing was unpacked into the folder behind the link either.
        EXPECT_EQ(std::distance(fs::directory_iterator(victim), {}), 3);
    }
}

// Another program that may write into C:\ swaps the folder for a link to someone's files and
// back, as fast as it can, while the folder is cleared: the clearing reaches the folder it
// looked at or nothing, never what the link leads to.
TEST_F(PackedImageTest, AFolderSwappedForALinkWhileItIsClearedLosesNothingOutside) {
    const fs::path victim = prefix.path() / "My Documents";
    fs::create_directories(victim);
    const std::vector<std::string> theirs = {"LETTER.TXT", "PHOTO.BIN", "GEN_CV.TMP"};
    // Each file holds its own name, so a lost, emptied or exchanged file shows up in the
    // comparison.
    for (const std::string& name : theirs)
        WriteFile(victim / name, "their " + name);
    // On the same drive as the unpack folder, so moving it there is a plain rename and quick
    // enough to fall between two steps of the clearing.
    const fs::path parked = prefix.driveC() / "PARKED";
    // Which step of the clearing a swap hits is a matter of timing, so many rounds are needed to
    // meet different ones.
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        fs::create_directories(unpack);
        WriteFile(unpack / "GEN_CV.TMP", "marker");
        WriteFile(unpack / "GAME.BIN", "image");
        std::atomic<bool> stop = false;
        std::thread swapper([&] {
            while (!stop) {
                // Errors are expected, since the clearing may remove the folder at any point of
                // the swap; the loop simply goes on to its next step.
                std::error_code ignored;
                fs::rename(unpack, parked, ignored);
                fs::create_directory_symlink(victim, unpack, ignored);
                std::this_thread::yield();
                // When the link could not be made, the real folder may still stand here, and only
                // a link is to be removed.
                if (fs::is_symlink(unpack, ignored))
                    fs::remove(unpack, ignored);
                fs::rename(parked, unpack, ignored);
            }
        });
        // An exception that left the round here would destroy a thread that has not been joined,
        // which ends the whole program.
        try {
            launch::UnpackFolder(host, host).Clear();
        } catch (const cartivo::host::HostError&) {
            // The swap may make the clearing fail; it must not make it reach elsewhere.
        }
        // The swapper has to be finished before the checks and the removal below, or the paths
        // would still be changing under them.
        stop = true;
        swapper.join();
        for (const std::string& name : theirs)
            ASSERT_EQ(ReadFile(victim / name), "their " + name);
        ASSERT_EQ(std::distance(fs::directory_iterator(victim), {}), 3);
        fs::remove_all(unpack);  // a link alone, never what it leads to
        // The folder is still here when the swapper's last rename back did not succeed.
        fs::remove_all(parked);
    }
}

}  // namespace
}  // namespace cartivo::test
