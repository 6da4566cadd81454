// SPDX-License-Identifier: GPL-3.0-or-later
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "tests/launch/launcher_fixture.h"
#include "tests/support/watchdog.h"
#include "tests/support/zip_files.h"

// Checks that two launcher processes on one prefix never unpack over each other in C:\CV.TMP. One
// launcher runs inside the test through the fixture; the other is a child process that prints
// "ran" after its run and, told to quit through a pipe, "quit". Each side has its own settings,
// emulator and zip, so the recorded arguments and the files in the folder tell whose run got it. A
// test waits for "ran" before it runs its own launcher, since otherwise it would be a race which
// of the two takes the folder first.
extern char** environ;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace cartivo::test {
namespace {

using launch::CheckBox;

// The other launcher's program in a process of its own, talked to through its standard input
// and output.
class OtherLauncher {
public:
    OtherLauncher(const fs::path& workingFolder, const std::string& emulator,
                  const std::string& image) {
        // The child gets input[0] and output[1]; the test keeps input[1] to write to it and
        // output[0] to read from it.
        int input[2];
        int output[2];
        // O_CLOEXEC closes the four originals in the child, while the copies that dup2 makes lack
        // the flag and stay open. Without it the child would hold a write end of its own standard
        // input and never see it end.
        if (::pipe2(input, O_CLOEXEC) != 0 || ::pipe2(output, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe2 failed");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
        // Changes the folder of the child alone, so that it finds the settings file there; the
        // working folder of the test stays as it is. The change comes before the program is
        // loaded, so a relative program path would be looked up from the new folder.
        posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
        std::string program = CARTIVO_OTHER_LAUNCHER;
        std::vector<char*> argv = {program.data(), const_cast<char*>(emulator.c_str()),
                                   const_cast<char*>(image.c_str()), nullptr};
        const int result =
            posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
        // The test must close its copies of the child's ends: while it held output[1], a read from
        // output[0] would wait on after the child had ended instead of seeing the end of the
        // output.
        posix_spawn_file_actions_destroy(&actions);
        ::close(input[0]);
        ::close(output[1]);
        input_ = input[1];
        // The stream takes over the descriptor, so the fclose in the destructor closes both.
        output_ = ::fdopen(output[0], "r");
        if (result != 0)
            throw std::runtime_error("cannot start the other launcher");
    }
    ~OtherLauncher() {
        // After Quit or Kill pid_ is -1, and kill with -1 would signal every process the user may
        // signal. The test therefore kills only a child that is still to be waited for, as when an
        // ASSERT leaves a test early.
        if (pid_ > 0)
            Kill();
        ::close(input_);
        std::fclose(output_);
    }
    // A copy would close the same descriptors and kill the same process a second time.
    OtherLauncher(const OtherLauncher&) = delete;
    OtherLauncher& operator=(const OtherLauncher&) = delete;

    // The lines it prints up to `last`, which ends the list; all of them when it ends first.
    std::vector<std::string> LinesUntil(const std::string& last) {
        std::vector<std::string> lines;
        char* buffer = nullptr;
        std::size_t size = 0;
        ssize_t length = 0;
        // getline allocates the buffer and enlarges it as needed, reusing it for each line, so one
        // free after the loop is enough. It returns -1 at the end of the output, which ends the
        // loop without `last`.
        while ((length = ::getline(&buffer, &size, output_)) > 0) {
            // The length counts the newline, which is dropped: "ran\n" has length 4 and is kept as
            // "ran". This relies on the child ending each line with a newline.
            lines.emplace_back(buffer, static_cast<std::size_t>(length) - 1);
            if (lines.back() == last)
                break;
        }
        std::free(buffer);
        return lines;
    }

    // Returns what the child prints from here through "quit", then waits for the process to end,
    // so that a test can look at the folder at once.
    std::vector<std::string> Quit() {
        const std::string line = "quit\n";
        EXPECT_EQ(::write(input_, line.data(), line.size()), static_cast<ssize_t>(line.size()));
        std::vector<std::string> lines = LinesUntil("quit");
        Reap();
        return lines;
    }

    // Ends it as a crash would: nothing of its own runs after.
    void Kill() {
        ::kill(pid_, SIGKILL);
        // SIGKILL is only sent by the call above; waiting makes sure that the process is gone
        // before the test goes on.
        Reap();
    }

private:
    void Reap() {
        // A signal can interrupt the wait, which is then begun again. The exit status is not
        // looked at.
        while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
    }

    pid_t pid_ = -1;
    int input_ = -1;
    FILE* output_ = nullptr;
};

// Settings that name the emulator, so that start-up shows no box.
void WriteSettings(const fs::path& folder, const std::string& emulator) {
    WriteFile(folder / "Cartivo.ini",
              "[Genesis Cartivo for Windows 95 V1.3] by R.DORVANE\r\n" + emulator +
                  "\r\n1 - USA text in game\r\n2\r\n0\r\n0\r\n100\r\n100\r\n0\r\n0\r\n0\r\n");
}

// Two launchers on one prefix, started in different folders, each on its own settings file: the
// test's own and another in a process of its own, each with its own emulator.
class SharedUnpackFolderTest : public LauncherTest {
protected:
    SharedUnpackFolderTest() {
        ours = MakeEmulator("C:\\SEGA\\OURS", "genem.exe");
        theirs = MakeEmulator("C:\\SEGA\\THEIRS", "genem.exe");
        MakeZipWithTool(prefix.driveC() / "ROMS" / "OURS.ZIP", {{"ours.bin", "our image"}});
        MakeZipWithTool(prefix.driveC() / "ROMS" / "THEIRS.ZIP", {{"theirs.bin", "their image"}});
        WriteSettings(prefix.driveC(), "C:\\SEGA\\OURS\\genem.exe");
        WriteSettings(prefix.driveC() / "ELSEWHERE", "C:\\SEGA\\THEIRS\\genem.exe");
        launcher.LoadSettings();
        controls.emulatorPath = "C:\\SEGA\\OURS\\genem.exe";
        controls.language = "1 - USA text in game";
        controls.imagePath = "C:\\ROMS\\OURS.ZIP";
        // Set after LoadSettings, which fills the controls from a file that has every check box at
        // 0; a later load would turn ZIP support off again.
        controls.checks[CheckBox::ZipSupport] = 1;
    }

    std::unique_ptr<OtherLauncher> StartTheirs() {
        return std::make_unique<OtherLauncher>(
            prefix.driveC() / "ELSEWHERE", "C:\\SEGA\\THEIRS\\genem.exe", "C:\\ROMS\\THEIRS.ZIP");
    }

    // The image path the emulator stand-in in the folder received.
    static std::string LaunchedImage(const fs::path& emulatorFolder) {
        const std::vector<std::string> run = RecordedRun(emulatorFolder);
        // The image is the last entry but one of the record. A shorter record gives an empty
        // string, so the caller's comparison fails instead of reading out of range.
        return run.size() >= 2 ? run[run.size() - 2] : "";
    }

    // Their Run's image and marker are in the unpack folder, as their Run left them.
    void ExpectTheirFolderKept() {
        // The zip holds theirs.bin in lower case; the unpacked file has the upper-case name.
        EXPECT_EQ(ReadFile(unpack / "THEIRS.BIN"), "their image");
        EXPECT_NE(ReadFile(unpack / "GEN_CV.TMP").find("C:\\ROMS\\THEIRS.ZIP"), std::string::npos);
        EXPECT_FALSE(fs::exists(unpack / "OURS.BIN"));
    }

    fs::path ours;
    fs::path theirs;
    // Built from the prefix of the base class, which is constructed before these members.
    fs::path unpack = prefix.driveC() / "CV.TMP";
    // The real paths of the two settings files.
    fs::path ourSettings = prefix.driveC() / "Cartivo.ini";
    fs::path theirSettings = prefix.driveC() / "ELSEWHERE" / "Cartivo.ini";
};

// The box of a launcher that finds the folder held, which names the holder's settings file.
std::string InUse(const fs::path& holdersSettings) {
    // The folder is given as a DOS path, the settings file as a native one.
    return "C:\\CV.TMP is in use by another Cartivo, which runs on " + holdersSettings.string();
}

TEST_F(SharedUnpackFolderTest, APackedRunLeavesTheFolderOfAnotherLauncherAlone) {
    const auto other = StartTheirs();
    ASSERT_EQ(other->LinesUntil("ran"), std::vector<std::string>{"ran"});
    EXPECT_EQ(LaunchedImage(theirs), "C:\\CV.TMP\\THEIRS.BIN");

    launcher.Run();
    ASSERT_EQ(boxes.shown.size(), 1u);
    // rfind with position 0 can match only at the start, so this asks whether the text begins with
    // the message. The closing \r shows that the path ends there and that another line follows.
    EXPECT_EQ(boxes.shown[0].text.rfind(
                  "Cannot unpack C:\\ROMS\\OURS.ZIP\r" + InUse(theirSettings) + "\r", 0),
              0u)
        << boxes.shown[0].text;
    EXPECT_EQ(boxes.shown[0].style, host::box::StopIcon);
    // An emulator started by mistake might write args.txt a little later, so its absence proves
    // something only once all tasks have ended.
    AwaitEveryTaskEnded();
    EXPECT_FALSE(fs::exists(ours / "args.txt")) << "our emulator must not start";
    ExpectTheirFolderKept();

    // Our Quit leaves their folder to their own Quit.
    boxes.shown.clear();
    EXPECT_EQ(launcher.Quit(), launch::QuitOutcome::Ended);
    // The streamed text is evaluated only when the expectation fails, and then there is a first
    // box.
    EXPECT_TRUE(boxes.shown.empty()) << boxes.shown[0].text;
    ExpectTheirFolderKept();

    // Output up to "ran" was read above, so a lone "quit" shows that no box came up in between.
    EXPECT_EQ(other->Quit(), std::vector<std::string>{"quit"});
    EXPECT_FALSE(fs::exists(unpack));
    // The launcher that was refused before now gets the folder, with no restart.
    launcher.Run();
    EXPECT_TRUE(boxes.shown.empty()) << boxes.shown[0].text;
    EXPECT_EQ(LaunchedImage(ours), "C:\\CV.TMP\\OURS.BIN");
}

TEST_F(SharedUnpackFolderTest, TheFolderStaysOursAfterTheRunUntilQuit) {
    launcher.Run();
    ASSERT_TRUE(boxes.shown.empty()) << boxes.shown[0].text;
    EXPECT_EQ(LaunchedImage(ours), "C:\\CV.TMP\\OURS.BIN");

    const auto other = StartTheirs();
    const std::vector<std::string> printed = other->LinesUntil("ran");
    // "ran" is printed after a refused run too, so a refusal gives two lines: the box, with |
    // where the text has \r, and "ran".
    ASSERT_EQ(printed.size(), 2u);
    EXPECT_EQ(
        printed[0].rfind("box: Cannot unpack C:\\ROMS\\THEIRS.ZIP|" + InUse(ourSettings) + "|", 0),
        0u)
        << printed[0];
    EXPECT_EQ(ReadFile(unpack / "OURS.BIN"), "our image") << "our emulator may still read it";
    EXPECT_FALSE(fs::exists(theirs / "args.txt"));

    // Once our Quit has cleared it, the folder is free.
    EXPECT_EQ(launcher.Quit(), launch::QuitOutcome::Ended);
    EXPECT_FALSE(fs::exists(unpack));
    EXPECT_EQ(other->Quit(), std::vector<std::string>{"quit"});
    // The first child has ended, so this needs a new process.
    const auto again = StartTheirs();
    EXPECT_EQ(again->LinesUntil("ran"), std::vector<std::string>{"ran"});
    EXPECT_EQ(LaunchedImage(theirs), "C:\\CV.TMP\\THEIRS.BIN");
}

TEST_F(SharedUnpackFolderTest, ADosEmulatorsPlaceInTheFolderWaitsForItToo) {
    const auto other = StartTheirs();
    ASSERT_EQ(other->LinesUntil("ran"), std::vector<std::string>{"ran"});

    const fs::path dos = prefix.driveC() / "SEGA" / "DOS";
    fs::create_directories(dos);
    fs::copy_file(fs::path(CARTIVO_FIXTURE_DIR) / "TAILDIR.EXE", dos / "GENEM.EXE");
    // The image is not packed, but its long name cannot be given to a DOS program as it is, so
    // this run needs the unpack folder as well.
    WriteFile(prefix.driveC() / "ROMS" / "Streets of Rage 2 (USA).bin", "streets");
    controls.emulatorPath = "C:\\SEGA\\DOS\\GENEM.EXE";
    controls.imagePath = "C:\\ROMS\\Streets of Rage 2 (USA).bin";
    launcher.Run();
    // A DOSBox started by mistake ends before the prefix goes.
    AwaitEveryTaskEnded();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].title, "Run");
    EXPECT_EQ(boxes.shown[0].text.rfind("Cannot give the image " + controls.imagePath +
                                            " to genem.exe, which runs in DOS and sees only 8.3 "
                                            "names\r" +
                                            InUse(theirSettings) + "\r",
                                        0),
              0u)
        << boxes.shown[0].text;
    EXPECT_EQ(host.TaskCount(), 0u);
    EXPECT_EQ(host.CurrentDirectory(), "C:\\") << "the directories are put back";
    ExpectTheirFolderKept();
    // The 8.3 name the image would have had in the folder, with an underscore after "STREETS".
    EXPECT_FALSE(fs::exists(unpack / "STREETS_.BIN"));
}

TEST_F(SharedUnpackFolderTest, AKilledLauncherLeavesTheFolderFree) {
    auto other = StartTheirs();
    ASSERT_EQ(other->LinesUntil("ran"), std::vector<std::string>{"ran"});
    // The child gets no chance to clear the folder, so its hold on it must end with the process
    // itself.
    other->Kill();

    launcher.Run();
    EXPECT_TRUE(boxes.shown.empty()) << boxes.shown[0].text;
    EXPECT_EQ(LaunchedImage(ours), "C:\\CV.TMP\\OURS.BIN");
    EXPECT_FALSE(fs::exists(unpack / "THEIRS.BIN")) << "what it left is cleared as ever";
}

// A named pipe where the lock file should be, which an open would wait on for ever: a packed
// Run names it and starts nothing, and Quit says it cannot clear the folder and still saves.
TEST_F(SharedUnpackFolderTest, AFifoAtTheLockIsNamedAndQuitStillSaves) {
    const fs::path lock = prefix.path() / "CV.TMP.lock";
    ASSERT_EQ(::mkfifo(lock.c_str(), 0600), 0);
    const std::string named =
        "Cannot use the lock file " + lock.string() + ": it is a named pipe (FIFO)";
    {
        // The block ends the watchdog with the call, so the limit covers Run and not the checks
        // after it.
        const Watchdog watchdog("A packed Run with a FIFO at the lock", 60s);
        launcher.Run();
    }
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].title, "ZIP support");
    EXPECT_EQ(boxes.shown[0].text.rfind("Cannot unpack C:\\ROMS\\OURS.ZIP\r", 0), 0u)
        << boxes.shown[0].text;
    EXPECT_NE(boxes.shown[0].text.find(named), std::string::npos) << boxes.shown[0].text;
    AwaitEveryTaskEnded();
    EXPECT_FALSE(fs::exists(ours / "args.txt")) << "the emulator must not start";
    EXPECT_FALSE(fs::exists(unpack));

    boxes.shown.clear();
    // Differs from the path in the settings file only in case, so finding this spelling in the
    // file later proves that Quit wrote it.
    controls.emulatorPath = "C:\\SEGA\\OURS\\GENEM.EXE";
    {
        const Watchdog watchdog("Quit with a FIFO at the lock", 60s);
        EXPECT_EQ(launcher.Quit(), launch::QuitOutcome::Ended);
    }
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].title, "Quit");
    EXPECT_EQ(boxes.shown[0].text.rfind("Cannot clear the unpack folder C:\\CV.TMP\r", 0), 0u)
        << boxes.shown[0].text;
    EXPECT_NE(boxes.shown[0].text.find(named), std::string::npos) << boxes.shown[0].text;
    EXPECT_EQ(endCount, 1);
    const std::string saved = ReadFile(prefix.driveC() / "Cartivo.ini");
    // The line ends on both sides make sure that the path fills a whole line.
    EXPECT_NE(saved.find("\r\nC:\\SEGA\\OURS\\GENEM.EXE\r\n"), std::string::npos) << saved;
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(lock))) << "the FIFO is the user's to remove";
}

}  // namespace
}  // namespace cartivo::test
