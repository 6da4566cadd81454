// SPDX-License-Identifier: GPL-3.0-or-later
#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "host/end_requests.h"
#include "host/host_error.h"
#include "host/linux/linux_host.h"
#include "tests/support/temp_prefix.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace cartivo::host {
namespace {

using test::ReadFile;
using test::TempPrefix;
using test::WriteFile;
using test::WriteScript;

// Children of this process that have ended but were not reaped.
int CountZombieChildren() {
    int zombies = 0;
    const std::string self = std::to_string(getpid());
    // Entries that aren't processes, and processes that end during the walk, fail the read below
    // and are passed over.
    for (const auto& entry : fs::directory_iterator("/proc")) {
        std::ifstream status(entry.path() / "stat");
        // A line of stat begins like "812 (quick.exe) Z 700": the number, the name in brackets,
        // the state and the parent. Z is the state of a process that has ended and still waits to
        // be reaped.
        std::string pid, name, state, parent;
        if (!(status >> pid >> name >> state >> parent))
            continue;
        if (parent == self && state == "Z")
            ++zombies;
    }
    return zombies;
}

class ProgramStartTest : public ::testing::Test {
protected:
    // The script finds its own folder from $0, so args.txt lands beside it whatever the working
    // folder is. It empties that file first, so the record is of the latest start alone.
    ProgramStartTest() {
        fs::create_directories(emulatorFolder);
        // Writes each argument on its own line and the working folder last.
        WriteScript(emulatorFolder / "genem.exe",
                    "out=\"$(dirname \"$0\")/args.txt\"\n: > \"$out\"\n"
                    "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$out\"; done\n"
                    "pwd >> \"$out\"\n");
    }

    // Splits at line ends, so an argument that itself holds a line feed would come back as two
    // entries; a test with such arguments must read the file whole.
    std::vector<std::string> RecordedLines() {
        std::vector<std::string> lines;
        std::ifstream in(emulatorFolder / "args.txt");
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    // The next two members are built from this one, so it has to come first.
    TempPrefix prefix;
    fs::path emulatorFolder = prefix.driveC() / "SEGA" / "GENEM";
    // The list of program folders is given but empty, so nothing outside the DOS drives can answer
    // to a name; a test that wants such folders builds its own host.
    LinuxHost host{{prefix.path(), std::vector<std::filesystem::path>{}}};
};

// The script is genem.exe on disk and GENEM.EXE on the command line, so the name is matched
// without regard to case. The last recorded line is the child's working folder, which must be the
// native folder behind the current DOS directory.
TEST_F(ProgramStartTest, ABareNameStartsFromTheCurrentDirectoryWithItsArguments) {
    host.ChangeDirectory("C:\\SEGA\\GENEM");
    const int task =
        host.StartProgram("GENEM.EXE -frame 2 -nojoy C:\\ROMS\\GAME.BIN", WindowStyle::Normal,
                          ErrorOutput::Inherit, TaskFollowUp::Awaited);
    // Empty when the time runs out, hence the check before the end is read.
    const auto end = host.WaitForTask(task, 10s);
    ASSERT_TRUE(end);
    EXPECT_EQ(end->exitCode, 0);
    EXPECT_EQ(RecordedLines(),
              (std::vector<std::string>{"-frame", "2", "-nojoy", "C:\\ROMS\\GAME.BIN",
                                        emulatorFolder.string()}));
}

// Each script writes a different word to which.txt in its working folder, drive_c, so the file
// tells which of two candidates ran. Every run overwrites it, so a test must read it before the
// next start.
TEST_F(ProgramStartTest, ProgramFoldersComeFirstForTheUnpackerAloneAndExtensionsAreTried) {
    const fs::path tools = prefix.path() / "bin";
    fs::create_directories(tools);
    WriteScript(tools / "pkunzip", "echo from-tools > \"$PWD/which.txt\"\n");
    // Both places now hold an unpacker, so the result shows an order of search and not just the
    // only match.
    WriteScript(prefix.driveC() / "PKUNZIP.EXE", "echo from-current > \"$PWD/which.txt\"\n");
    LinuxHost withTools({prefix.path(), std::vector<std::filesystem::path>{tools}});
    auto end =
        withTools.WaitForTask(withTools.StartProgram("PKUNZIP a b", WindowStyle::Minimized,
                                                     ErrorOutput::Inherit, TaskFollowUp::Awaited),
                              10s);
    ASSERT_TRUE(end);
    EXPECT_EQ(ReadFile(prefix.driveC() / "which.txt"), "from-tools\n");

    // Any other program is the one of the current directory, whatever lies beside Cartivo.
    WriteScript(tools / "genem.exe", "echo emulator-from-tools > \"$PWD/which.txt\"\n");
    // The same pair of places as for the unpacker, but here the current directory must win, so the
    // user's choice of emulator isn't replaced by one in the tools folder.
    WriteScript(prefix.driveC() / "GENEM.EXE", "echo emulator-chosen > \"$PWD/which.txt\"\n");
    end = withTools.WaitForTask(withTools.StartProgram("genem.exe -frame 2", WindowStyle::Normal,
                                                       ErrorOutput::Inherit, TaskFollowUp::Awaited),
                                10s);
    ASSERT_TRUE(end);
    EXPECT_EQ(ReadFile(prefix.driveC() / "which.txt"), "emulator-chosen\n");

    // No runme.exe exists, so the name without an extension can only be met by trying .com. The
    // fixture's own host is used, which has no program folders.
    WriteScript(prefix.driveC() / "runme.com", "echo com > \"$PWD/which.txt\"\n");
    end = host.WaitForTask(host.StartProgram("RUNME", WindowStyle::Normal, ErrorOutput::Inherit,
                                             TaskFollowUp::Awaited),
                           10s);
    ASSERT_TRUE(end);
    EXPECT_EQ(ReadFile(prefix.driveC() / "which.txt"), "com\n") << "RUNME found as runme.com";
}

// The text comes back with its line end, and a code other than 0 is an ordinary result for the
// caller to judge, not an exception.
TEST_F(ProgramStartTest, ErrorOutputCanBeCapturedAndExitCodesAreKept) {
    WriteScript(prefix.driveC() / "fail.exe", "echo 'pkunzip: bad archive' >&2\nexit 3\n");
    const int task = host.StartProgram("fail.exe", WindowStyle::Minimized, ErrorOutput::Capture,
                                       TaskFollowUp::Awaited);
    const auto end = host.WaitForTask(task, 10s);
    ASSERT_TRUE(end);
    EXPECT_EQ(end->exitCode, 3);
    EXPECT_EQ(end->errorOutput, "pkunzip: bad archive\n");
}

TEST_F(ProgramStartTest, ProgramsThatCannotRunGiveClearErrors) {
    WriteFile(prefix.driveC() / "notes.exe", "just text");
    // The least that reads as a Windows program: "MZ" and 0x3A zero bytes fill 0x3C bytes, then
    // the four bytes at 0x3C give 0x40, the offset where "PE" follows. The length 8 is passed
    // because the literal holds zero bytes, at which it would otherwise end.
    WriteFile(prefix.driveC() / "win.exe",
              std::string("MZ") + std::string(0x3A, '\0') + std::string("\x40\0\0\0PE\0\0", 8));
    // A proper script, but written with WriteFile and not WriteScript, so it lacks the permission
    // to run.
    WriteFile(prefix.driveC() / "noexec.exe", "#!/bin/sh\ntrue\n");
    struct Case {
        const char* line;
        const char* mentions;
    };
    const Case cases[] = {{"missing.exe -x", "missing.exe"},
                          {"notes.exe", "notes.exe"},
                          {"win.exe", "Windows program"},
                          {"noexec.exe", "executable"},
                          {"", "Empty"}};
    // The start itself must throw; no task is made whose failure would show only on waiting. Each
    // message has to name the file or the reason.
    for (const Case& c : cases) {
        try {
            host.StartProgram(c.line, WindowStyle::Normal, ErrorOutput::Inherit,
                              TaskFollowUp::Awaited);
            ADD_FAILURE() << c.line << " should not start";
        } catch (const HostError& error) {
            EXPECT_NE(std::string(error.what()).find(c.mentions), std::string::npos)
                << error.what();
        }
    }
}

// The tasks are started without a wait for any of them, so the host must reap them by itself, even
// when many end at about the same moment.
TEST_F(ProgramStartTest, EveryEndedChildIsReaped) {
    WriteScript(prefix.driveC() / "quick.exe", "exit 0\n");
    for (int i = 0; i < 200; ++i)
        host.StartProgram("quick.exe", WindowStyle::Minimized, ErrorOutput::Inherit,
                          TaskFollowUp::Awaited);
    // Up to 400 rounds of 50 ms, so 20 seconds at most; the loop ends as soon as nothing runs.
    for (int attempt = 0; attempt < 400 && host.tasks().RunningCount() > 0; ++attempt) {
        std::this_thread::sleep_for(50ms);
    }
    EXPECT_EQ(host.tasks().RunningCount(), 0u);
    // Asked of the kernel and not of the task table, so a child that the table has lost count of
    // would show too.
    EXPECT_EQ(CountZombieChildren(), 0);
}

TEST_F(ProgramStartTest, WaitingGivesUpAtTheLimitAndAStoppedTaskEnds) {
    // With exec the shell becomes sleep, so stopping the task ends the sleep itself instead of
    // leaving it behind as an orphan.
    WriteScript(prefix.driveC() / "slow.exe", "exec sleep 30\n");
    const int task = host.StartProgram("slow.exe", WindowStyle::Minimized, ErrorOutput::Inherit,
                                       TaskFollowUp::Awaited);
    const auto started = std::chrono::steady_clock::now();
    // Reaching the limit neither ends the task nor forgets it, so it can still be stopped below.
    EXPECT_FALSE(host.WaitForTask(task, 200ms));
    EXPECT_GE(std::chrono::steady_clock::now() - started, 200ms);
    EXPECT_NE(host.StopTask(task).exitCode, 0);
    EXPECT_EQ(host.TaskCount(), 0u) << "a stopped task is forgotten";
}

TEST_F(ProgramStartTest, ANativeProgramGetsItsWholeCommandLineInItsEnvironment) {
    // Blanks in a row, a tab and a quote: the split arguments lose them, the variable keeps them.
    WriteScript(prefix.driveC() / "record.exe",
                "printf '%s' \"$CARTIVO_COMMAND_LINE\" > \"$PWD/line.txt\"\n");
    // Set in the launcher's own environment, so a start that merely passed that on would record
    // this text instead of the program's line.
    setenv("CARTIVO_COMMAND_LINE", "inherited, and stale", 1);
    // The second line also has blanks before the name and leaves out the extension: the program is
    // still found, and the variable holds the line as typed, not the name it was resolved to.
    const std::string lines[] = {"record.exe C:\\My  Roms\\a\tb\"c.zip C:\\CV.TMP",
                                 "  RECORD   \"quoted  \" \\\"  ", "record.exe"};
    for (const std::string& line : lines) {
        const auto end =
            host.WaitForTask(host.StartProgram(line, WindowStyle::Minimized, ErrorOutput::Inherit,
                                               TaskFollowUp::Awaited),
                             10s);
        ASSERT_TRUE(end);
        EXPECT_EQ(ReadFile(prefix.driveC() / "line.txt"), line);
    }
    // The environment belongs to the whole test process, so later tests would hand the variable on
    // to their programs.
    unsetenv("CARTIVO_COMMAND_LINE");
}

// The quotes keep the line feed and the carriage return inside one argument, so three arguments
// are recorded: -frame, 2 and the path. A line feed must not end the command or start another.
TEST_F(ProgramStartTest, ANativeProgramGetsControlCharactersInItsArgumentsUnchanged) {
    host.ChangeDirectory("C:\\SEGA\\GENEM");
    const auto end = host.WaitForTask(
        host.StartProgram("genem.exe -frame 2 \"C:\\ROMS\\A\nMD C:\\PWNED\r.BIN\"",
                          WindowStyle::Normal, ErrorOutput::Inherit, TaskFollowUp::Awaited),
        10s);
    ASSERT_TRUE(end);
    EXPECT_EQ(ReadFile(emulatorFolder / "args.txt"),
              "-frame\n2\nC:\\ROMS\\A\nMD C:\\PWNED\r.BIN\n" + emulatorFolder.string() + "\n");
}

// A blocked signal stays blocked in a child across exec, so without a reset the program could not
// be ended by the requests that the launcher blocks.
TEST_F(ProgramStartTest, AStartedProgramHoldsBackNoSignalThatTheLauncherHoldsBack) {
    // The launcher holds back its end requests on the thread that starts programs.
    const EndRequests requests;
    // grep replaces the shell and reads its own status, so the line shows the mask that the
    // started program received.
    WriteScript(prefix.driveC() / "signals.exe",
                "exec grep '^SigBlk:' /proc/self/status > \"$PWD/signals.txt\"\n");
    const auto end =
        host.WaitForTask(host.StartProgram("signals.exe", WindowStyle::Normal, ErrorOutput::Inherit,
                                           TaskFollowUp::Awaited),
                         10s);
    ASSERT_TRUE(end);
    EXPECT_EQ(ReadFile(prefix.driveC() / "signals.txt"), "SigBlk:\t0000000000000000\n");
}

}  // namespace
}  // namespace cartivo::host
