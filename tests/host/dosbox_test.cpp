// SPDX-License-Identifier: GPL-3.0-or-later
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "host/command_line.h"
#include "host/dos_path.h"
#include "host/host_error.h"
#include "host/linux/dosbox.h"
#include "host/linux/linux_host.h"
#include "host/linux/task_table.h"
#include "host/posix/spawn_arguments.h"
#include "tests/support/temp_prefix.h"

// Starts small DOS programs in a real DOSBox through LinuxHost and judges each run by the files it
// leaves in a temporary prefix: the tail and directory the program saw, a copy of its screen, or a
// copy of the file it was given. A run goes from StartProgram to a task number, to WaitForTask or
// a poll of the task count, and only then to the result files and the failure texts. Refused
// starts are checked for the error's wording and for leaving no task or run file. Two tables need
// no DOSBox, since they judge made-up task ends.
extern char** environ;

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

    // Waits for the task to end before it reads, because the program writes its file during the
    // run. A timeout is recorded as a failure but does not stop the test, so the text returned
    // then may be from an unfinished run. The file is read from the fixture's folder, so a test
    // that runs in another folder has to read its own.
    std::string RunAndRead(const std::string& commandLine) {
        const int task = host.StartProgram(commandLine, WindowStyle::Normal, ErrorOutput::Inherit,
                                           TaskFollowUp::Awaited);
        const auto end = host.WaitForTask(task, 60s);
        EXPECT_TRUE(end) << "DOSBox did not end";
        return ReadFile(folder / "TAILOUT.TXT");
    }

    // The order of these members matters: folder and host are both made from the prefix, and as
    // members are destroyed in reverse, the host is gone before the prefix is.
    TempPrefix prefix;
    fs::path folder = prefix.driveC() / "SEGA" / "GENEM";
    LinuxHost host{{prefix.path(), std::vector<std::filesystem::path>{}}};
};

// Appends the texts the host gives of watched programs that failed since it was last asked.
void TakeFailuresInto(std::vector<std::string>& texts, LinuxHost& host) {
    // Taking the texts also clears them in the host, so a second call right after a first adds
    // nothing. The texts are appended, which lets a test count the reports of several runs.
    for (std::string& text : host.TakeTaskFailures())
        texts.push_back(std::move(text));
}

TEST_F(DosBoxTest, ADosProgramGetsItsExactTailInItsDosDirectory) {
    host.ChangeDirectory("C:\\SEGA\\GENEM");
    // TAILOUT.TXT holds two lines that end in CR LF: the command tail, with the blank that
    // separates it from the program name, and the current directory the program found.
    EXPECT_EQ(RunAndRead("genem.exe -nosound -japan -frame 10 -z80 -nojoy C:\\ROMS\\GAME.BIN"),
              " -nosound -japan -frame 10 -z80 -nojoy C:\\ROMS\\GAME.BIN\r\nC:\\SEGA\\GENEM\r\n");
    const auto leftovers = std::distance(fs::directory_iterator(prefix.path()), {});
    EXPECT_EQ(leftovers, 2) << "only drive_c and dosdevices: the configuration is removed";
}

TEST_F(DosBoxTest, PercentSignsReachTheProgramUnchanged) {
    host.ChangeDirectory("C:\\SEGA\\GENEM");
    // The tail passes through a batch line on its way, where a percent sign is special, so it has
    // to be escaped there exactly once for the program to see a single one.
    EXPECT_EQ(RunAndRead("genem.exe -frame 2 C:\\ROMS\\100%.BIN"),
              " -frame 2 C:\\ROMS\\100%.BIN\r\nC:\\SEGA\\GENEM\r\n");
}

TEST_F(DosBoxTest, TheUsersOwnDosBoxSettingsAreReadFirst) {
    // The user's lines mount y: on the native folder and stay on y: when they are done. USER.TXT
    // proves that they ran, and the directory in the program's output proves that the run's own
    // lines changed back to C: afterwards.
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
    // The program is really there, so the refusal can come only from the folder's name and not
    // from a missing file.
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
    // A refused start must not stay in the task table, or the host would count a program that
    // never ran.
    EXPECT_EQ(host.tasks().RunningCount(), 0u);
}

TEST_F(DosBoxTest, RedirectionsAndOverlongTailsAreRefusedBeforeStarting) {
    host.ChangeDirectory("C:\\SEGA\\GENEM");
    // The third line has a tail of 128 characters, its leading blank and 127 times "x", which is
    // more than a DOS command tail has room for. Cutting it would hand the program a wrong file
    // name, so it is refused whole.
    for (const std::string& line :
         {std::string("genem.exe -frame 2 > C:\\OUT.TXT"), std::string("genem.exe a|b"),
          std::string("genem.exe ") + std::string(127, 'x')}) {
        EXPECT_THROW(host.StartProgram(line, WindowStyle::Normal, ErrorOutput::Inherit,
                                       TaskFollowUp::Awaited),
                     HostError)
            << line;
    }
    // Neither the program's output nor the target of the redirection may exist: nothing ran, and
    // nothing carried out the ">" either.
    EXPECT_FALSE(fs::exists(folder / "TAILOUT.TXT"));
    EXPECT_FALSE(fs::exists(prefix.driveC() / "OUT.TXT"));
    EXPECT_EQ(host.tasks().RunningCount(), 0u);
}

// Whether a folder anywhere below the root has a name holding the text (in capitals).
bool AnyFolderNamed(const fs::path& root, const std::string& name) {
    // With an error code the iterator does not throw; a folder that cannot be read ends the walk,
    // and the answer is then false.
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
    // Written into a batch file as it is, this name would fill three lines, and the second, MD
    // C:\PWNED, would be a command that makes a folder. The file is created on disk, so the name's
    // characters are the one reason left to refuse it.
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
        // The line feeds must appear as ^J, so that the message names the file on a single line
        // and shows where the breaks are.
        EXPECT_NE(text.find("C:\\ROMS\\A^JMD C:\\PWNED^J.BIN"), std::string::npos) << text;
        EXPECT_EQ(text.find('\n'), std::string::npos) << "the message shows the name visibly";
    }
    EXPECT_EQ(host.tasks().RunningCount(), 0u);
    EXPECT_FALSE(fs::exists(folder / "TAILOUT.TXT")) << "nothing ran";
    EXPECT_FALSE(AnyFolderNamed(prefix.path(), "PWNED"));
    // The two entries are drive_c and dosdevices. A third would be a run file written before the
    // tail was checked.
    EXPECT_EQ(std::distance(fs::directory_iterator(prefix.path()), {}), 2)
        << "no run file was written";
}

TEST_F(DosBoxTest, EveryControlCharacterIsRefusedBeforeStarting) {
    host.ChangeDirectory("C:\\SEGA\\GENEM");
    // Covers characters that end a line, CR and LF, and others that do not, such as tab, escape
    // and delete. The dot after each hex escape also ends it: a hex digit there would be read as
    // part of the character's code.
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
            // The error has to quote the tail in its visible form, for example -frame^I2 for the
            // one with a tab.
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
    // The quotes keep the blank in the folder's name from ending the program's path, so the whole
    // path, line break included, reaches the check.
    EXPECT_THROW(host.StartProgram("\"C:\\A\nMD PWNED\\genem.exe\" -frame 2", WindowStyle::Normal,
                                   ErrorOutput::Inherit, TaskFollowUp::Awaited),
                 HostError);
    // No DOS path can name that folder; a launcher started in it begins there all the same.
    fs::current_path(odd);
    // The host takes its first directory from the process, so it has to be made after the change
    // of folder; the fixture's host was made earlier and stands elsewhere.
    LinuxHost startedThere{{prefix.path(), std::vector<std::filesystem::path>{}}};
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
    // The folder's name holds a line break followed by a mount command of its own. Drives are
    // added here after the host was made, so the host must look at them later than in its
    // constructor.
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
    // The program comes from F:, but the current directory is still C:\SEGA\GENEM. That is why its
    // output lands in the fixture's folder, where RunAndRead looks.
    EXPECT_EQ(RunAndRead("F:\\GENEM.EXE -frame 2"), " -frame 2\r\nC:\\SEGA\\GENEM\r\n");

    // DOS cannot do without a drive it starts on or runs from: that is said, naming the folder.
    struct Case {
        // The drive that is current when the program starts, which need not be the one the program
        // lies on.
        char drive;
        const char* line;
        const char* mentions;
    };
    fs::copy_file(folder / "genem.exe", quoteDrive / "GENEM.EXE");
    // The first case starts on the bad drive D:, and the second runs a program from the bad drive
    // E: while C: is current. Both are needs that leaving a drive out of the mounts cannot meet.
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
            // The drive the message has to name is the bad one: E: when the start is made from C:,
            // otherwise D: itself.
            EXPECT_NE(text.find("Drive " + std::string(1, c.drive == 'C' ? 'E' : 'D')),
                      std::string::npos)
                << text;
        }
    }
    EXPECT_FALSE(fs::exists(breakDrive / "TAILOUT.TXT"));
    EXPECT_EQ(host.tasks().RunningCount(), 0u);
}

// DOSBox 0.74 ends with "buffer overflow detected" on a mount of a folder path of more than
// 238 bytes, which would end every DOS start: such a drive is left out, unless DOS needs it.
TEST_F(DosBoxTest, ADriveDosBoxCannotMountIsLeftOutUnlessDosNeedsIt) {
    // Leaves a folder name that makes the whole path 239 bytes, one more than DOSBox mounts. With
    // a prefix of 30 bytes the name gets 208, as 30 + 1 + 208 = 239. The prefix must be shorter
    // than that, because the subtraction is unsigned and would wrap.
    const std::size_t room = 239 - prefix.path().string().size() - 1;
    const fs::path deep = prefix.AddDrive('D', prefix.path() / std::string(room, 'd'));
    fs::create_directories(deep);
    ASSERT_EQ(deep.string().size(), 239u);
    host.ChangeDirectory("C:\\SEGA\\GENEM");
    // D: is neither the current drive nor the program's, so the run has to go well without it.
    EXPECT_EQ(RunAndRead("genem.exe -frame 2"), " -frame 2\r\nC:\\SEGA\\GENEM\r\n");
    host.TakeTaskFailures();

    fs::copy_file(folder / "genem.exe", deep / "GENEM.EXE");
    // The first line needs D: for the program and the second needs it as the current drive.
    // "C:GENEM.EXE" has no backslash, so it is found in C:'s current directory, \SEGA\GENEM.
    for (const char* line : {"D:\\GENEM.EXE -frame 2", "C:GENEM.EXE"}) {
        if (std::string(line).starts_with("C:"))
            host.ChangeDrive("D:");
        try {
            host.StartProgram(line, WindowStyle::Normal, ErrorOutput::Inherit,
                              TaskFollowUp::Awaited);
            ADD_FAILURE() << line;
        } catch (const HostError& error) {
            const std::string text = error.what();
            EXPECT_NE(text.find("Drive D:"), std::string::npos) << text;
            EXPECT_NE(text.find("DOSBox mounts at most 238"), std::string::npos) << text;
        }
    }
    EXPECT_EQ(host.tasks().RunningCount(), 0u);
}

// DOSBox 0.74 starts no program from a current folder longer than 70 characters, and says
// nothing: that is said before it starts.
TEST_F(DosBoxTest, AFolderLongerThanDosTakesIsRefusedNamingTheLimit) {
    std::string dos = "C:";
    fs::path native = prefix.driveC();
    // "C:" and seven times a backslash with eight letters make 2 + 7 * 9 = 65 characters. The last
    // folder adds 6 or 5, which gives 71, just too long, and 70, the longest taken.
    for (int i = 0; i < 7; ++i) {
        dos += "\\AAAAAAAA";
        native /= "AAAAAAAA";
    }
    for (const std::string last : {"BBBBB", "BBBB"}) {
        fs::create_directories(native / last);
        fs::copy_file(folder / "genem.exe", native / last / "GENEM.EXE");
        host.ChangeDirectory(dos + "\\" + last);
        if (last.size() == 4) {
            // The returned text is not used, since it is read from the fixture's folder; this
            // program writes into the deep one. Its first 11 characters are the tail and its line
            // end.
            RunAndRead("genem.exe -frame 2");
            EXPECT_EQ(ReadFile(native / last / "TAILOUT.TXT").substr(0, 11), " -frame 2\r\n")
                << "70 characters are taken";
            continue;
        }
        try {
            host.StartProgram("genem.exe -frame 2", WindowStyle::Normal, ErrorOutput::Inherit,
                              TaskFollowUp::Awaited);
            ADD_FAILURE() << "started in a folder of 71 characters";
        } catch (const HostError& error) {
            EXPECT_NE(
                std::string(error.what()).find("71 characters long, and DOS takes at most 70"),
                std::string::npos)
                << error.what();
        }
    }
}

// A link planted at a run file's name would lead the run file's writing to its target.
TEST_F(DosBoxTest, ARunFileIsNeverWrittenThroughALinkAtItsName) {
    const fs::path victim = prefix.path() / "victim.txt";
    test::WriteFile(victim, "mine");
    // The links cover the first few numbers because the test does not know which one the next run
    // takes. They carry this process's own number, as the host's run files do.
    for (int n = 1; n <= 3; ++n) {
        fs::create_symlink(victim, prefix.path() / ("dosbox-run-" + std::to_string(::getpid()) +
                                                    "-" + std::to_string(n) + ".conf"));
    }
    host.ChangeDirectory("C:\\SEGA\\GENEM");
    // The run still has to succeed with these names taken, so a link in the way may not simply end
    // in a refusal.
    EXPECT_EQ(RunAndRead("genem.exe -frame 2"), " -frame 2\r\nC:\\SEGA\\GENEM\r\n");
    EXPECT_EQ(ReadFile(victim), "mine");
    for (int n = 1; n <= 3; ++n) {
        EXPECT_TRUE(fs::is_symlink(prefix.path() / ("dosbox-run-" + std::to_string(::getpid()) +
                                                    "-" + std::to_string(n) + ".conf")))
            << "what is not ours is left where it is";
    }
}

// Run files are written only once DOSBox is found, and go again when it cannot be started.
TEST_F(DosBoxTest, ADosBoxThatIsMissingOrCannotStartLeavesNoRunFile) {
    const fs::path tools = prefix.path() / "tools";
    fs::create_directories(tools);
    // The value is copied into a string because the pointer from getenv may no longer be valid
    // once setenv has changed the variable.
    const char* previous = std::getenv("PATH");
    const std::string previousPath = previous ? previous : "";
    // Only names that begin like a run file are listed, as the prefix also holds the drives and
    // the tools folder.
    const auto runFiles = [&] {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(prefix.path())) {
            if (entry.path().filename().string().starts_with("dosbox-run-"))
                names.push_back(entry.path().filename().string());
        }
        return names;
    };
    host.ChangeDirectory("C:\\SEGA\\GENEM");
    struct Case {
        const char* name;
        std::function<void()> prepare;
        HostErrorNumber error;
    };
    // The order counts: the first case needs the tools folder empty, and the second puts a file
    // there. That file is executable, so it is found on PATH, but the system cannot run its
    // contents, which gives a different error from a missing one.
    const Case cases[] = {
        {"no dosbox on PATH", [] {}, HostErrorNumber::FileNotFound},
        {"a dosbox that is no program",
         [&] {
             test::WriteFile(tools / "dosbox", "\x01\x02 not a program");
             fs::permissions(tools / "dosbox", fs::perms::owner_all);
         },
         HostErrorNumber::DeviceIoError},
    };
    for (const Case& c : cases) {
        c.prepare();
        // PATH holds just the tools folder during the start, so a DOSBox installed on the machine
        // is not found. It is put back before the checks.
        setenv("PATH", tools.c_str(), 1);
        std::optional<HostErrorNumber> thrown;
        try {
            host.StartProgram("genem.exe -frame 2", WindowStyle::Normal, ErrorOutput::Inherit,
                              TaskFollowUp::Awaited);
        } catch (const HostError& error) {
            thrown = error.number();
        }
        setenv("PATH", previousPath.c_str(), 1);
        // An empty value means that nothing was thrown, and it compares unequal to every error
        // number, so a start that went through fails here too.
        EXPECT_EQ(thrown, c.error) << c.name;
        EXPECT_EQ(runFiles(), std::vector<std::string>{}) << c.name;
        EXPECT_EQ(host.TaskCount(), 0u) << c.name;
    }
}

// The host watches DOSBox: an abnormal end is reported with its last error line, once, and
// its notice comes from the watcher's thread as it is seen; a normal end says nothing,
// whatever DOSBox printed besides.
TEST_F(DosBoxTest, ADosBoxThatFailsIsReportedWithItsLastErrorLine) {
    std::vector<std::string> texts;
    LinuxHost watched{{prefix.path(), std::vector<fs::path>{}}};
    // The notice runs on the watcher's thread while the test reads the list on its own, so both
    // take this mutex, and the test works on a copy.
    std::mutex noticed;
    std::vector<std::thread::id> noticeThreads;
    watched.NotifyTaskFailures([&] {
        std::lock_guard lock(noticed);
        noticeThreads.push_back(std::this_thread::get_id());
    });
    const auto notices = [&] {
        std::lock_guard lock(noticed);
        return noticeThreads;
    };
    watched.ChangeDirectory("C:\\SEGA\\GENEM");
    // The start is detached, so the end is seen by polling the task count, for at most 6000 * 10
    // ms = 60 s. The failures are taken only after that, when the report is complete. A failed
    // ASSERT in here leaves just the lambda and not the test.
    const auto run = [&] {
        const int task = watched.StartProgram("genem.exe -frame 2", WindowStyle::Normal,
                                              ErrorOutput::Inherit, TaskFollowUp::Detached);
        for (int i = 0; i < 6000 && watched.TaskCount() > 0; ++i)
            std::this_thread::sleep_for(10ms);
        ASSERT_EQ(watched.TaskCount(), 0u) << "task " << task << " did not end";
        TakeFailuresInto(texts, watched);
    };
    run();
    EXPECT_TRUE(texts.empty()) << texts.front();
    EXPECT_TRUE(notices().empty());
    EXPECT_EQ(ReadFile(folder / "TAILOUT.TXT").substr(0, 11), " -frame 2\r\n");

    // The user's own settings can hold a mount that DOSBox cannot take.
    const fs::path deep = prefix.path() / std::string(239 - prefix.path().string().size() - 1, 'd');
    // The folder has to exist: the run must fail because its path is 239 bytes long and not
    // because there is nothing to mount.
    fs::create_directories(deep);
    test::WriteFile(prefix.path() / "dosbox.conf",
                    "[autoexec]\nmount y \"" + deep.string() + "\"\n");
    run();
    ASSERT_EQ(texts.size(), 1u);
    // Searching backwards from position 0 can match at the start alone, so this asks whether the
    // text begins with these words.
    EXPECT_EQ(texts[0].rfind("DOSBox failed while running genem.exe: it was ended by signal 6", 0),
              0u)
        << texts[0];
    EXPECT_NE(texts[0].find("\rIts last error line: *** buffer overflow detected ***"),
              std::string::npos)
        << texts[0];
    TakeFailuresInto(texts, watched);
    EXPECT_EQ(texts.size(), 1u) << "each failure is reported once";
    // Two runs have ended by now, but the first ended well and gave no notice. The single notice
    // must carry another thread's number than the test's.
    ASSERT_EQ(notices().size(), 1u);
    EXPECT_NE(notices()[0], std::this_thread::get_id());

    // Once the notice is taken back, a failure is kept for the next taker and says nothing.
    watched.NotifyTaskFailures({});
    run();
    // Taking back the notice stops the call but not the record: the count of notices stays at one
    // while run() has collected a second text.
    EXPECT_EQ(notices().size(), 1u);
    EXPECT_EQ(texts.size(), 2u);
}

// What DOSBox 0.74 and its libraries print on a run without sound hardware that goes well.
const std::string noise =
    "ALSA lib seq_hw.c:466:(snd_seq_hw_open) open /dev/snd/seq failed: No such file\n"
    "DOSBox version 0.74-3\nCopyright 2002-2019 DOSBox Team, published under GNU GPL.\n---\n"
    "CONFIG:Loading primary settings from config file /dev/fd/3\n"
    "Your fullscreen resolution can NOT be determined, it's assumed to be 1024x768.\n"
    "Please edit the configuration file if this value is wrong.\n"
    "ALSA:Can't open sequencer\n"
    "MIXER:Can't open audio: No available audio device , running in nosound mode.\n"
    "MIDI:Opened device:none\nSHELL:Redirect output to nul\n";

TEST(DosBoxFailureTest, OnlyAnAbnormalEndOrDosBoxsOwnFatalErrorIsAFailure) {
    const std::string alsa =
        "ALSA lib seq_hw.c:466:(snd_seq_hw_open) open /dev/snd/seq failed: No such file\n";
    struct Case {
        // Holds the exit status, the signal number or 0, and the text the program wrote. An end by
        // signal has 128 plus the signal as its status, as in 134 for signal 6.
        TaskEnd end;
        std::optional<std::string> says;
    };
    // Status 0 without a signal is still a failure when the output holds an "Exit to error" line.
    // The quoted line is not simply the last one: empty lines and the usual sound messages are
    // passed over, so lines written after the real error do not hide it. Control characters are
    // quoted in caret form, as ^[ for escape.
    const Case cases[] = {
        {{0, 0, ""}, std::nullopt},
        {{0, 0, alsa}, std::nullopt},
        {{0, 0, alsa + "Exit to error: Allocating dynamic cache failed\n" + alsa},
         "it stopped on an error (exit status 0).\rIts last error line: Exit to error: "
         "Allocating dynamic cache failed"},
        {{127, 0, "dosbox: error while loading shared libraries: libSDL_net-1.2.so.0\n"},
         "it ended with exit status 127.\rIts last error line: dosbox: error while loading "
         "shared libraries: libSDL_net-1.2.so.0"},
        {{134, 6, alsa + "*** buffer overflow detected ***: terminated\n\n"},
         "it was ended by signal 6 (Aborted).\rIts last error line: *** buffer overflow "
         "detected ***: terminated"},
        {{137, 9, ""}, "it was ended by signal 9 (Killed).\rIt wrote no error message."},
        {{1, 0, "bad\x1b[0m\r\n"}, "it ended with exit status 1.\rIts last error line: bad^[[0m"},
        // What every run without sound hardware prints is never the line quoted.
        {{137, 9, noise}, "it was ended by signal 9 (Killed).\rIt wrote no error message."},
        {{134, 6, "*** stack smashing detected ***: terminated\n" + noise},
         "it was ended by signal 6 (Aborted).\rIts last error line: *** stack smashing "
         "detected ***: terminated"},
        // DOSBox's own fatal error, on its standard output, is quoted whatever the end.
        {{0, 0, noise + "Exit to error: DynrecCore: illegal option in dyn_grp4_eb\n\n"},
         "it stopped on an error (exit status 0).\rIts last error line: Exit to error: "
         "DynrecCore: illegal option in dyn_grp4_eb"},
        {{139, 11, "Exit to error: CPU:GRP5:Illegal Unhandled Interrupt Called\n" + noise},
         "it was ended by signal 11 (Segmentation fault).\rIts last error line: Exit to error: "
         "CPU:GRP5:Illegal Unhandled Interrupt Called"},
    };
    for (const Case& c : cases) {
        const std::optional<std::string> text = DosBoxFailure(c.end, "genem.exe");
        // An ASSERT is needed because the next step dereferences both values, which must then be
        // present or absent together.
        ASSERT_EQ(text.has_value(), c.says.has_value()) << c.end.errorOutput;
        if (text) {
            EXPECT_EQ(*text, "DOSBox failed while running genem.exe: " + *c.says);
        }
    }
}

// The run's batch logs how far it got and the program's exit code through redirections to
// DOSBox's own drive Z:, which writes nothing.
TEST(DosRunReportTest, TheBatchsLogSaysWhetherTheProgramStartedAndHowItEnded) {
    // The START line marks that the batch got as far as the emulator. Its absence is what tells a
    // DOSBox that ended too early from a run that went well, as both end with status 0.
    const std::string started = noise + "SHELL:Redirect output to Z:\\CARTIVO\\START\n";
    const fs::path user = "/home/player/.cartivo/dosbox.conf";
    struct Case {
        const char* name;
        TaskEnd end;
        fs::path userConfiguration;
        std::optional<int> exitCode;
        std::optional<std::string> says;
    };
    // EXIT. without a number and EXIT.1000 give no exit code. An output of exactly kErrorTailBytes
    // may have lost its first lines, the START mark among them, so nothing is said about a missing
    // start. When DOSBox itself fails after the program left code 3, the code is still read, but
    // the report speaks of DOSBox alone.
    const Case cases[] = {
        {"a run that went well", {0, 0, started}, user, std::nullopt, std::nullopt},
        {"exit code 3",
         {0, 0, started + "SHELL:Redirect output to Z:\\CARTIVO\\EXIT.3\n" + noise},
         {},
         3,
         "DOS program genem.exe ended with exit code 3."},
        {"exit code 255",
         {0, 0, started + "SHELL:Redirect output to Z:\\CARTIVO\\EXIT.255\n"},
         {},
         255,
         "DOS program genem.exe ended with exit code 255."},
        {"a mark that is no exit code",
         {0, 0,
          started + "SHELL:Redirect output to Z:\\CARTIVO\\EXIT.\n"
                    "SHELL:Redirect output to Z:\\CARTIVO\\EXIT.1000\n"},
         {},
         std::nullopt,
         std::nullopt},
        {"an exit in the user's [autoexec]",
         {0, 0, noise},
         user,
         std::nullopt,
         "DOSBox ended before it started genem.exe.\rThe [autoexec] section of "
         "/home/player/.cartivo/dosbox.conf runs before Cartivo's own lines, and ends DOSBox "
         "there (an exit does)."},
        {"no start without a configuration of the user's",
         {0, 0, ""},
         {},
         std::nullopt,
         "DOSBox ended before it started genem.exe."},
        {"a long run whose first lines are gone",
         {0, 0, std::string(TaskTable::kErrorTailBytes, 'x')},
         user,
         std::nullopt,
         std::nullopt},
        {"DOSBox's failure comes first",
         {0, 0, started + "SHELL:Redirect output to Z:\\CARTIVO\\EXIT.3\nExit to error: X\n"},
         user,
         3,
         "DOSBox failed while running genem.exe: it stopped on an error (exit status 0).\rIts "
         "last error line: Exit to error: X"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DosExitCode(c.end.errorOutput), c.exitCode);
        EXPECT_EQ(DosRunReport(c.end, "genem.exe", c.userConfiguration), c.says);
    }
}

TEST_F(DosBoxTest, ABatchProgramEndsAndTheStartEchoesNoCommand) {
    fs::copy_file(folder / "genem.exe", folder / "TAIL.EXE");
    // The batch passes its two arguments on, so the tail seen by TAIL.EXE shows that they arrived.
    // The run must also get control back after the batch: in DOS a batch file started from another
    // one without "call" does not return to it.
    test::WriteFile(folder / "RUN.BAT", "TAIL.EXE %1 %2\r\n");
    host.ChangeDirectory("C:\\SEGA\\GENEM");
    EXPECT_EQ(RunAndRead("RUN.BAT -frame 2"), " -frame 2\r\nC:\\SEGA\\GENEM\r\n");
    // With echo on, DOSBox shows each line of its batch after a prompt, "C:\>mount c ...".
    const std::string screen = ToUpperAscii(ReadFile(folder / "SCREEN.TXT"));
    // A text screen of 25 lines with 80 characters has 2000; another size would mean that the copy
    // was cut, and the searches below would prove nothing.
    EXPECT_EQ(screen.size(), 2000u);
    // An echoed command follows the ">" of the prompt, so the words are searched with it. The
    // screen was put in upper case first because DOSBox shows a line as it was written.
    for (const char* echoed : {">MOUNT", ">CD ", ">CALL", ">C:", ">EXIT", ">@ECHO"})
        EXPECT_EQ(screen.find(echoed), std::string::npos) << echoed << " in " << screen;
}

TEST_F(DosBoxTest, OurFullSpeedDefaultsComeFirstAndTheUsersSettingsWin) {
    // The configuration sets the cycles but not the core, so one run shows both a setting that
    // overrides the default and a default left alone. y: is the native folder, where the two
    // answers can be read.
    test::WriteFile(prefix.path() / "dosbox.conf",
                    "[cpu]\ncycles=fixed 4321\n[autoexec]\nmount y \"" + folder.string() +
                        "\"\nconfig -get cpu cycles > "
                        "y:\\CYCLES.TXT\nconfig -get cpu core > "
                        "y:\\CORE.TXT\n");
    host.ChangeDirectory("C:\\SEGA\\GENEM");
    EXPECT_EQ(RunAndRead("genem.exe -frame 2"), " -frame 2\r\nC:\\SEGA\\GENEM\r\n");
    EXPECT_EQ(ReadFile(folder / "CYCLES.TXT"), "fixed 4321") << "the user's setting wins";
    EXPECT_EQ(ReadFile(folder / "CORE.TXT"), "dynamic") << "our default stands where the user "
                                                           "says nothing";

    // Without a dosbox.conf of the user's, both of ours hold.
    fs::remove(prefix.path() / "dosbox.conf");
    // With the user's file gone nothing mounts y: any more, so this batch writes into the current
    // directory, over the answers of the run before.
    test::WriteFile(folder / "SHOW.BAT",
                    "config -get cpu cycles > CYCLES.TXT\r\nconfig -get cpu core > CORE.TXT\r\n");
    RunAndRead("SHOW.BAT");
    EXPECT_EQ(ReadFile(folder / "CYCLES.TXT"), "max 105%");
    EXPECT_EQ(ReadFile(folder / "CORE.TXT"), "dynamic");
}

// The names in the prefix: what a run leaves there beside the drives.
std::vector<std::string> PrefixEntries(const fs::path& prefix) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(prefix))
        names.push_back(entry.path().filename().string());
    // A directory iterator gives its entries in no set order, so they are sorted to be compared
    // with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

// Kept in sorted order, as PrefixEntries returns it. Used after a run, it says that no run file or
// other leftover stayed behind.
const std::vector<std::string> kDrivesOnly = {"dosdevices", "drive_c"};

// The text screen as the stand-in copied it at its start: 25 lines of 80 characters, without
// their trailing blanks, and without the empty lines at the end.
std::vector<std::string> ScreenLines(const std::string& screen) {
    std::vector<std::string> lines;
    // Steps through whole lines only: 2000 characters give 25 lines, and a rest shorter than 80 is
    // left out.
    for (std::size_t at = 0; at + 80 <= screen.size(); at += 80) {
        std::string line = screen.substr(at, 80);
        while (!line.empty() && (line.back() == ' ' || line.back() == '\0'))
            line.pop_back();
        lines.push_back(line);
    }
    // Empty lines are dropped from the end alone. One above or between printed lines stays in the
    // result, so an unexpected gap on the screen makes a comparison fail.
    while (!lines.empty() && lines.back().empty())
        lines.pop_back();
    return lines;
}

// What the host reports of the watched programs that failed, after the texts before.
struct FailureRecorder {
    // Grows with each Take and is not emptied by it; a test that wants the reports of one run
    // clears it between runs.
    std::vector<std::string> texts;
    void Take(LinuxHost& host) { TakeFailuresInto(texts, host); }
};

TEST_F(DosBoxTest, TheProgramStartsOnAClearedScreenAndWhatTheUsersLinesPrintStaysTheirs) {
    struct Case {
        const char* name;
        std::optional<std::string> userConfiguration;
        std::vector<std::string> screen;
    };
    // The case without a configuration has to come first, because the file that the second one
    // writes stays in the prefix.
    const Case cases[] = {
        {"no configuration of the user's", std::nullopt, {}},
        {"one that prints a line",
         "[autoexec]\necho Hello from dosbox.conf\n",
         {"Hello from dosbox.conf"}},
    };
    host.ChangeDirectory("C:\\SEGA\\GENEM");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.userConfiguration)
            test::WriteFile(prefix.path() / "dosbox.conf", *c.userConfiguration);
        EXPECT_EQ(RunAndRead("genem.exe -frame 2"), " -frame 2\r\nC:\\SEGA\\GENEM\r\n");
        // Neither DOSBox's banner nor the mounts, which name the prefix's native folders.
        EXPECT_EQ(ScreenLines(ReadFile(folder / "SCREEN.TXT")), c.screen);
    }
}

// A configuration copied from elsewhere mounts its own C: and changes to it; its other lines
// run, and the emulator still runs from the prefix's drives, in its folder, with its tail.
TEST_F(DosBoxTest, TheUsersAutoexecCannotTakeTheRunsDrivesOrFolder) {
    const fs::path elsewhere = prefix.path() / "elsewhere";
    fs::create_directories(elsewhere / "GAMES");
    const fs::path d = prefix.AddDrive('D', prefix.path() / "roms");
    fs::create_directories(d);
    // The user's lines take both C: and D: and also leave DOS in a folder of their own, so drives,
    // current drive and directory would all be wrong if the run did not set them again.
    test::WriteFile(prefix.path() / "dosbox.conf", "[autoexec]\nmount c \"" + elsewhere.string() +
                                                       "\"\nmount d \"" + elsewhere.string() +
                                                       "\"\nc:\ncd GAMES\nkeyb fr\n");
    host.ChangeDirectory("C:\\SEGA\\GENEM");
    test::WriteFile(d / "GAME.BIN", "the cartridge");
    EXPECT_EQ(RunAndRead("genem.exe -frame 2 D:\\GAME.BIN"),
              " -frame 2 D:\\GAME.BIN\r\nC:\\SEGA\\GENEM\r\n");
    EXPECT_EQ(ReadFile(folder / "TAILCOPY.BIN"), "the cartridge") << "D: is the prefix's too";
    // The user's lines print what they print; the run's own mounts stay quiet.
    const std::string screen = ReadFile(folder / "SCREEN.TXT");
    // The next check takes the last line, which an empty list does not have, so the test has to
    // stop here if the screen is blank.
    ASSERT_FALSE(ScreenLines(screen).empty());
    EXPECT_EQ(ScreenLines(screen).back(), "Keyboard layout fr loaded for codepage 858")
        << "keyb ran";
    // DOSBox's answer to a mount names the native folder. Finding drive_c or /roms on the screen
    // would mean that the run's own mounts were not silenced.
    EXPECT_EQ(screen.find("drive_c"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("/roms"), std::string::npos) << screen;
    EXPECT_TRUE(fs::is_empty(elsewhere / "GAMES"));
    EXPECT_EQ(
        PrefixEntries(prefix.path()),
        (std::vector<std::string>{"dosbox.conf", "dosdevices", "drive_c", "elsewhere", "roms"}));
}

// An exit among the user's lines ends DOSBox before the emulator: that is said.
TEST_F(DosBoxTest, AUserAutoexecThatEndsDosBoxFirstIsReported) {
    FailureRecorder boxes;
    LinuxHost watched{{prefix.path(), std::vector<fs::path>{}}};
    // The exit comes after another command, so the user's section is run and then ends DOSBox
    // before the run's own lines get their turn.
    test::WriteFile(prefix.path() / "dosbox.conf", "[autoexec]\nkeyb fr\nexit\n");
    watched.ChangeDirectory("C:\\SEGA\\GENEM");
    const int task = watched.StartProgram("genem.exe -frame 2", WindowStyle::Normal,
                                          ErrorOutput::Inherit, TaskFollowUp::Awaited);
    // The report is made from how DOSBox ended, so the wait comes before the failures are taken.
    // DOSBox leaves in the ordinary way here, and what gives the early end away is the missing
    // START mark.
    ASSERT_TRUE(watched.WaitForTask(task, 60s));
    boxes.Take(watched);
    EXPECT_FALSE(fs::exists(folder / "TAILOUT.TXT"));
    EXPECT_EQ(boxes.texts,
              std::vector<std::string>{
                  "DOSBox ended before it started genem.exe.\rThe [autoexec] section of " +
                  (prefix.path() / "dosbox.conf").string() +
                  " runs before Cartivo's own lines, and ends DOSBox there (an exit does)."});
}

// DOSBox 0.74 writes its own fatal error on its standard output and ends with status 0.
TEST_F(DosBoxTest, DosBoxsOwnFatalErrorIsReportedWithItsLine) {
    fs::copy_file(fs::path(CARTIVO_FIXTURE_DIR) / "BADOP.COM", folder / "BADOP.COM");
    FailureRecorder boxes;
    LinuxHost watched{{prefix.path(), std::vector<fs::path>{}}};
    watched.ChangeDirectory("C:\\SEGA\\GENEM");
    const int task = watched.StartProgram("BADOP.COM", WindowStyle::Normal, ErrorOutput::Inherit,
                                          TaskFollowUp::Awaited);
    ASSERT_TRUE(watched.WaitForTask(task, 60s));
    boxes.Take(watched);
    // Comparing the whole list also checks that this end gives one report: the fatal error is not
    // followed by a second text about an exit code or an early end.
    EXPECT_EQ(boxes.texts, std::vector<std::string>{
                               "DOSBox failed while running BADOP.COM: it stopped on an "
                               "error (exit status 0).\rIts last error line: Exit to error: "
                               "DynrecCore: illegal option in dyn_grp4_eb"});
    EXPECT_EQ(PrefixEntries(prefix.path()), kDrivesOnly);
}

// A display of its own, on which DOSBox opens a real window that takes the player's keys.
class VirtualDisplay {
public:
    // Starts Xvfb with one end of a pipe and lets it choose a free display, whose number it writes
    // there once it is ready. Reading that number is therefore also the wait for the server, and
    // the environment is changed only afterwards. Programs started from then on inherit both
    // variables.
    VirtualDisplay() {
        int ends[2] = {-1, -1};
        if (::pipe(ends) != 0)
            throw std::runtime_error("no pipe for Xvfb");
        const std::string fd = std::to_string(ends[1]);
        // Without -noreset the server starts over whenever its last client has gone, and a
        // DOSBox that comes meanwhile finds no display.
        const std::vector<std::string> words = {"Xvfb",        "-displayfd", fd,    "-screen", "0",
                                                "1024x768x24", "-nolisten",  "tcp", "-noreset"};
        // The server's messages go to /dev/null so that they do not mix with the test's output.
        // The pipe's writing end needs no action, because the child inherits it under the same
        // number.
        SpawnActions actions;
        posix_spawn_file_actions_addopen(actions.get(), STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        const int result =
            posix_spawnp(&xvfb_, "Xvfb", actions.get(), nullptr, PointersTo(words).data(), environ);
        ::close(ends[1]);
        // The parent has closed its own writing end by now. Otherwise a server that dies without
        // an answer would leave the pipe open, and the read below would wait for ever.
        std::string number;
        char c = 0;
        // Reads a byte at a time up to the line end, so "99" and a line feed give display :99.
        // When the spawn has failed, the first test stops the loop before anything is read.
        while (result == 0 && ::read(ends[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close(ends[0]);
        if (result != 0 || number.empty())
            throw std::runtime_error("Xvfb did not start");
        Remember("DISPLAY", ":" + number);
        Remember("SDL_VIDEODRIVER", "x11");
    }
    // Ends the server and waits for it, so that no zombie is left, then puts the environment back.
    // A variable that was not set before is removed, which differs from setting it to an empty
    // text.
    ~VirtualDisplay() {
        ::kill(xvfb_, SIGTERM);
        ::waitpid(xvfb_, nullptr, 0);
        for (const auto& [name, value] : previous_) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }

    // Presses a key in DOSBox's window, as the player does, until the task ends; gives its
    // end. SDL makes its window anew as it sets its mode, and the window goes as soon as the
    // key has closed DOSBox: xdotool may then fail although the key came through.
    static std::optional<TaskEnd> PressKeyUntilTheEnd(Host& host, int task) {
        // Each attempt gives xdotool at most 10 s and then the task 5 s, so ten attempts take
        // about 150 s before the answer is empty. The time limit is needed because --sync waits
        // for a window, and there may be none left.
        for (int attempt = 0; attempt < 10; ++attempt) {
            [[maybe_unused]] const int status = std::system(
                "timeout 10 xdotool search --sync --onlyvisible --class dosbox "
                "windowfocus --sync key space 2>/dev/null");
            // The task's end decides success and not xdotool's status. The lingering window is
            // waited out before returning, while the display is still in use for later runs.
            if (std::optional<TaskEnd> end = host.WaitForTask(task, 5s)) {
                WaitUntilNoDosBoxWindowShows();
                return end;
            }
        }
        return std::nullopt;
    }

private:
    // Until the window of a DOSBox that has ended is gone, and a little more: a key pressed for
    // it that the display delivers late then reaches no later DOSBox.
    static void WaitUntilNoDosBoxWindowShows() {
        // xdotool's search fails once no window matches, which ends the loop; after 50 * 100 ms =
        // 5 s it is given up.
        for (int i = 0; i < 50; ++i) {
            if (std::system("xdotool search --onlyvisible --class dosbox >/dev/null 2>&1") != 0)
                break;
            std::this_thread::sleep_for(100ms);
        }
        std::this_thread::sleep_for(500ms);
    }

    // Saves the old value before it sets the new one. Give each name once: the destructor restores
    // from front to back, so for a name saved twice the second, already changed value would be
    // left standing.
    void Remember(const std::string& name, const std::string& value) {
        const char* old = std::getenv(name.c_str());
        previous_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        setenv(name.c_str(), value.c_str(), 1);
    }

    // Holds a real process whenever the destructor runs, as a constructor that throws leaves no
    // object to destroy. With -1, kill would signal every process it is allowed to.
    pid_t xvfb_ = -1;
    std::vector<std::pair<std::string, std::optional<std::string>>> previous_;
};

// A program that fails leaves its last screen for the player until a key closes DOSBox, and
// Cartivo learns its exit code; one that ends well closes DOSBox at once.
TEST_F(DosBoxTest, AnExitCodeOtherThanZeroWaitsForAKeyAndIsReported) {
    // Made before the host, so the display is there for each DOSBox and goes only after the host
    // has been destroyed.
    VirtualDisplay display;
    fs::copy_file(fs::path(CARTIVO_FIXTURE_DIR) / "EXITCODE.COM", folder / "EXITCODE.COM");
    FailureRecorder boxes;
    LinuxHost watched{{prefix.path(), std::vector<fs::path>{}}};
    watched.ChangeDirectory("C:\\SEGA\\GENEM");
    // The codes have one, two and three digits, with zeros and nines among them, because the batch
    // puts the number together from separate parts. The 0 after the 3 shows that a good run is not
    // given the report of the failed one before it.
    for (const int code : {3, 0, 10, 105, 199, 250, 255}) {
        SCOPED_TRACE(code);
        const int task =
            watched.StartProgram("EXITCODE.COM " + std::to_string(code), WindowStyle::Normal,
                                 ErrorOutput::Inherit, TaskFollowUp::Awaited);
        std::optional<TaskEnd> end;
        if (code != 0) {
            // No end within 3 s is the expected result here, as DOSBox must still be waiting for a
            // key. If it did end, that end is kept and no key is pressed.
            end = watched.WaitForTask(task, 3s);
            EXPECT_FALSE(end) << "DOSBox closed on its own";
            if (!end)
                end = VirtualDisplay::PressKeyUntilTheEnd(watched, task);
        } else {
            end = watched.WaitForTask(task, 30s);
        }
        ASSERT_TRUE(end) << "DOSBox did not close";
        EXPECT_EQ(end->exitCode, code);
        boxes.Take(watched);
        if (code == 0) {
            EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front();
        } else {
            // The list must hold exactly one text before its first entry is read; it is cleared
            // after each code because Take appends.
            ASSERT_EQ(boxes.texts.size(), 1u);
            EXPECT_EQ(boxes.texts[0], "DOS program EXITCODE.COM ended with exit code " +
                                          std::to_string(code) + ".");
        }
        boxes.texts.clear();
        EXPECT_EQ(PrefixEntries(prefix.path()), kDrivesOnly);
    }
}

// The DOSBoxes whose current folder is the given one, zombies left out.
std::vector<pid_t> DosBoxesIn(const fs::path& folder) {
    std::vector<pid_t> found;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        // In /proc the processes are the entries whose names are digits alone; the others are
        // passed over.
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::error_code error;
        // The arguments in cmdline are separated by NUL characters, so c_str() below cuts the text
        // after the program's path. A zombie has an empty cmdline and thus does not match.
        const std::string command = ReadFile(entry.path() / "cmdline");
        // The link is read with an error code because a process may end during the walk; its
        // folder is then empty and it is left out.
        if (fs::path(command.c_str()).filename() != "dosbox" ||
            fs::read_symlink(entry.path() / "cwd", error) != folder)
            continue;
        found.push_back(static_cast<pid_t>(std::stol(name)));
    }
    return found;
}

// Tests the condition before the time, so it is tried at least once and once more after the last
// pause. The steady clock keeps the limit right when the system's time is changed.
bool WaitFor(const std::function<bool()>& condition, std::chrono::seconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

// Nothing of a run stays in the prefix, whatever ends first: the player quits Cartivo and
// plays on, Cartivo is killed, or DOSBox is.
TEST_F(DosBoxTest, NothingOfARunStaysInThePrefixWhateverEndsFirst) {
    fs::copy_file(fs::path(CARTIVO_FIXTURE_DIR) / "BUSYLOOP.COM", folder / "BUSYLOOP.COM");
    enum class First { Quit, KilledCartivo, KilledDosBox };
    for (const First first : {First::Quit, First::KilledCartivo, First::KilledDosBox}) {
        SCOPED_TRACE(static_cast<int>(first));
        // Both marks go before each round: an old BUSYGO.TXT would make the program look started
        // at once, and an old BUSYOUT.TXT would look like a finished run.
        fs::remove(folder / "BUSYGO.TXT");
        fs::remove(folder / "BUSYOUT.TXT");
        const auto running = [&] { return fs::exists(folder / "BUSYGO.TXT"); };
        // Here the launcher has to live on, because its host sees DOSBox die, so the test's own
        // host is used. The other two ways end the launcher itself and need a process of their own
        // for it.
        if (first == First::KilledDosBox) {
            host.ChangeDirectory("C:\\SEGA\\GENEM");
            host.StartProgram("BUSYLOOP.COM", WindowStyle::Normal, ErrorOutput::Inherit,
                              TaskFollowUp::Detached);
            ASSERT_TRUE(WaitFor(running, 30s));
            for (const pid_t dosbox : DosBoxesIn(folder))
                ::kill(dosbox, SIGKILL);
            // DOSBox was killed, so nothing inside it could tidy up; the task count reaching zero
            // shows that the host has noticed the end.
            ASSERT_TRUE(WaitFor([&] { return host.TaskCount() == 0; }, 30s));
            EXPECT_FALSE(fs::exists(folder / "BUSYOUT.TXT")) << "DOSBox ended first";
        } else {
            const pid_t launcher = ::fork();
            if (launcher == 0) {
                // The child makes a host of its own, because fork copies only the calling thread
                // and threads of the parent's host do not exist here.
                LinuxHost own{{prefix.path(), std::vector<fs::path>{}}};
                own.ChangeDirectory("C:\\SEGA\\GENEM");
                own.StartProgram("BUSYLOOP.COM", WindowStyle::Normal, ErrorOutput::Inherit,
                                 TaskFollowUp::Detached);
                // Leaves with status 1 if the program does not start. The parent accepts status 0
                // after Quit and a signal after the kill, so this end fails both checks.
                if (!WaitFor(running, 30s))
                    ::_exit(1);
                // exit runs the exit handlers but not the destructors of local objects, so "own"
                // is not destroyed. The raise below skips even the handlers.
                if (first == First::Quit)
                    std::exit(0);  // as the launcher's end does
                ::raise(SIGKILL);
            }
            int status = 0;
            ::waitpid(launcher, &status, 0);
            EXPECT_TRUE(first == First::Quit ? WIFEXITED(status) && WEXITSTATUS(status) == 0
                                             : WIFSIGNALED(status));
            // This has to be looked at right after the launcher's end, while the busy program is
            // still running. Later an empty list would be the expected state.
            EXPECT_FALSE(DosBoxesIn(folder).empty()) << "DOSBox plays on";
            ASSERT_TRUE(WaitFor([&] { return DosBoxesIn(folder).empty(); }, 60s));
            EXPECT_TRUE(fs::exists(folder / "BUSYOUT.TXT")) << "the program ran to its end";
        }
        // In two of the three rounds no launcher is left when DOSBox ends, so a run file that
        // waited for its launcher to remove it would show up here.
        EXPECT_EQ(PrefixEntries(prefix.path()), kDrivesOnly);
    }
}

TEST_F(DosBoxTest, DosBoxWritesNothingIntoTheUsersHome) {
    const fs::path home = prefix.path() / "home";
    fs::create_directories(home);
    const char* previous = std::getenv("HOME");
    const std::string previousHome = previous ? previous : "";
    setenv("HOME", home.c_str(), 1);
    host.ChangeDirectory("C:\\SEGA\\GENEM");
    // The result is kept first and checked after HOME is restored, so a failed comparison does not
    // come while the variable still points into the prefix.
    const std::string out = RunAndRead("genem.exe -frame 2");
    if (previous)
        setenv("HOME", previousHome.c_str(), 1);
    else
        unsetenv("HOME");
    EXPECT_EQ(out, " -frame 2\r\nC:\\SEGA\\GENEM\r\n");
    // The sound libraries DOSBox loads may keep their own folders there; DOSBox itself must not.
    EXPECT_FALSE(fs::exists(home / ".dosbox"));
    // The whole path of each entry is searched and not just its last name, so the temporary
    // folder's own path must not hold the word either.
    for (const auto& entry : fs::recursive_directory_iterator(home))
        EXPECT_EQ(entry.path().string().find("dosbox"), std::string::npos) << entry.path();
}

TEST(DosBoxPrefix, ARelativePrefixIsMadeAbsoluteAndDosProgramsRun) {
    TempPrefix scratch;
    fs::current_path(scratch.path());
    const fs::path relative = "relative-prefix";
    // The relative path counts from the scratch folder entered above. DOSBox runs in the program's
    // folder, where the same relative path would lead somewhere else, so the host has to make it
    // absolute.
    setenv("CARTIVO_PREFIX", relative.c_str(), 1);
    // With no prefix among its options the host takes the one from the environment, and it makes
    // drive_c itself, which the check below looks for.
    LinuxHost host{{{}, std::vector<std::filesystem::path>{}}};
    EXPECT_EQ(host.drives().prefix(), scratch.path() / relative);
    EXPECT_TRUE(fs::is_directory(scratch.path() / relative / "drive_c"));
    const fs::path folder = scratch.path() / relative / "drive_c" / "EMU";
    fs::create_directories(folder);
    fs::copy_file(fs::path(CARTIVO_FIXTURE_DIR) / "TAILDIR.EXE", folder / "GENEM.EXE");
    // The process stands in the scratch folder, outside drive C:, so the drive has to be changed
    // as well as the directory.
    host.ChangeDrive("C:");
    host.ChangeDirectory("C:\\EMU");
    const int task = host.StartProgram("GENEM.EXE -frame 2", WindowStyle::Normal,
                                       ErrorOutput::Inherit, TaskFollowUp::Awaited);
    EXPECT_TRUE(host.WaitForTask(task, 60s)) << "DOSBox did not end";
    EXPECT_EQ(ReadFile(folder / "TAILOUT.TXT"), " -frame 2\r\nC:\\EMU\r\n");
}

TEST(DosBoxPrefix, RunFilesOfEndedLaunchersAreRemovedAtStartUp) {
    TempPrefix scratch;
    // A process that has ended and been reaped: its number is free.
    const pid_t ended = fork();
    if (ended == 0)
        _exit(0);
    // Until it has been waited for, an ended child remains as a zombie that keeps its number, and
    // it would still look like a living launcher.
    waitpid(ended, nullptr, 0);
    const std::string gone = "dosbox-run-" + std::to_string(ended) + "-3.conf";
    const std::string ours = "dosbox-run-" + std::to_string(getpid()) + "-1.conf";
    // The first name belongs to this process, which is running. The others do not have the full
    // form with two numbers, so they are no run files, even where one holds the ended process's
    // number.
    const std::vector<std::string> kept = {ours, "dosbox.conf", "dosbox-run-notes.conf",
                                           "dosbox-run-" + std::to_string(ended) + ".conf"};
    test::WriteFile(scratch.path() / gone, "[autoexec]\n");
    for (const std::string& name : kept)
        test::WriteFile(scratch.path() / name, "[autoexec]\n");
    // Making the host is the step under test: the removal happens in its constructor, so the files
    // have to be in place before this line.
    LinuxHost host{{scratch.path(), std::vector<std::filesystem::path>{}}};
    EXPECT_FALSE(fs::exists(scratch.path() / gone));
    for (const std::string& name : kept)
        EXPECT_TRUE(fs::exists(scratch.path() / name)) << name;
}

// Where DOS can open a path as it is written, and where an image must be placed for it.
TEST_F(DosBoxTest, DosCanOpenOnlyShortNamesOnItsOwnDrives) {
    const fs::path d = prefix.AddDrive('D', prefix.path() / "My Roms");
    test::WriteFile(d / "GAME.BIN", "game");
    test::WriteFile(d / "Streets of Rage 2 (USA).bin", "streets");
    test::WriteFile(prefix.driveC() / "ROMS" / "sonic.bin", "sonic");
    prefix.AddDrive('E', prefix.path() / "say \"hi\"");
    fs::create_directories(prefix.path() / "say \"hi\"");
    test::WriteFile(prefix.path() / "say \"hi\"" / "GAME.BIN", "quoted");
    // The drive is added but its folder is never made, which is how the test gets a drive that
    // exists and is not ready.
    prefix.AddDrive('F', prefix.path() / "unplugged");
    test::WriteFile(d / "GAME.BIN ", "blank-ended");
    // DOSBox cannot mount a folder path longer than 238 bytes.
    const fs::path deep = prefix.path() / std::string(238 - prefix.path().string().size() - 1, 'g');
    // This path is exactly 238 bytes long, the most that DOSBox mounts. The next folder has one
    // letter more, so G: and H: stand on the two sides of the limit.
    test::WriteFile(deep / "GAME.BIN", "deep");
    prefix.AddDrive('G', deep);
    const fs::path deeper = deep.string() + "g";
    test::WriteFile(deeper / "GAME.BIN", "deeper");
    prefix.AddDrive('H', deeper);
    // DOS opens a full path of at most 80 characters.
    std::string long80 = "C:";
    // 2 + 7 * 9 = 65 characters, and the folder and file added below bring 3 + 12, which makes 80.
    for (int i = 0; i < 7; ++i)
        long80 += "\\AAAAAAAA";
    long80 += "\\BB\\FFFFFFF.BIN";
    // Takes ".BIN" off and adds "F.BIN", which gives 76 + 5 = 81 characters. The name then has
    // eight letters and is still 8.3, so length is the one reason left to refuse it.
    const std::string long81 = long80.substr(0, long80.size() - 4) + "F.BIN";
    host.ChangeDirectory("C:\\SEGA\\GENEM");
    struct Case {
        std::string path;
        bool opens;
    };
    // Each component is judged, not only the last, so a folder named NUL is refused as well.
    // Relative paths start from C:\SEGA\GENEM, and two steps up lead to C:\ROMS. The question is
    // whether DOS can be given the path as written and not whether the file exists, which is why
    // MISSING.BIN passes while a drive without a folder does not.
    const Case cases[] = {
        {long80, true},
        {long81, false},
        {"G:\\GAME.BIN", true},
        {"H:\\GAME.BIN", false},
        {"D:\\NUL.BIN", false},  // device names, with any extension, are devices to DOS
        {"D:\\aux.md", false},
        {"D:\\PRN.BIN", false},
        {"D:\\CON.BIN", false},
        {"D:\\COM1.SMD", false},
        {"D:\\LPT9", false},
        {"D:\\NUL\\GAME.BIN", false},
        {"D:\\COM10.BIN", true},
        {"D:\\GAME.BIN ", false},  // the native name ends in a blank, which DOS drops
        {"D:\\GAME.BIN", true},
        {"C:\\ROMS\\SONIC.BIN", true},
        {"c:\\roms\\sonic.bin", true},
        {"..\\..\\ROMS\\sonic.bin", true},
        {"C:\\ROMS\\MISSING.BIN", true},  // what DOS does with a missing file is the program's
        {"D:\\GAME.BIN", true},           // the drive's folder may have blanks, DOS sees D:
        {"D:\\Streets of Rage 2 (USA).bin", false},
        {"D:\\LONGNAME.BINX", false},
        {"D:\\LONGERNAME.BIN", false},
        {"Z:" + (prefix.driveC() / "ROMS" / "sonic.bin").string(), false},
        {"E:\\GAME.BIN", false},  // a drive whose folder cannot be mounted
        {"F:\\GAME.BIN", false},  // not ready
        {"Q:\\GAME.BIN", false},  // no such drive
        {"C:\\ROMS\\A+B.BIN", false},
        {"C:\\ROMS\\*.BIN", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(host.DosCanOpen(c.path), c.opens) << c.path;
    // The contents decide and not the name: a script and a text with the extension EXE are no DOS
    // programs, and neither is a missing file.
    EXPECT_TRUE(host.IsDosProgram("C:\\SEGA\\GENEM\\genem.exe"));
    test::WriteScript(prefix.driveC() / "NATIVE.EXE", "exit 0\n");
    test::WriteFile(prefix.driveC() / "JUNK.EXE", "junk");
    EXPECT_FALSE(host.IsDosProgram("C:\\NATIVE.EXE"));
    EXPECT_FALSE(host.IsDosProgram("C:\\JUNK.EXE"));
    EXPECT_FALSE(host.IsDosProgram("C:\\MISSING.EXE"));
}

TEST_F(DosBoxTest, APlacedImageIsALinkThatDeletingRemovesAloneAndDosOpensIt) {
    const fs::path roms = prefix.AddDrive('D', prefix.path() / "My Roms");
    const fs::path image = roms / "Streets of Rage 2 (USA).bin";
    test::WriteFile(image, "streets of rage");
    // The image is made read-only to show that this hinders neither the link, nor DOS reading
    // through it, nor the later removal of the link.
    fs::permissions(image, fs::perms::owner_read | fs::perms::group_read);
    fs::create_directories(prefix.driveC() / "CV.TMP");
    host.LinkOrCopyFile("D:\\Streets of Rage 2 (USA).bin", "C:\\CV.TMP\\STREETS_.BIN");
    const fs::path placed = prefix.driveC() / "CV.TMP" / "STREETS_.BIN";
    EXPECT_TRUE(fs::is_symlink(placed));
    EXPECT_EQ(fs::read_symlink(placed), image) << "an absolute link, whatever DOSBox's folder";
    // The link from the first call is still there, so the same call has to fail now. A missing
    // source and a folder as source are refused too, and neither may leave a half-made entry at
    // the target name.
    EXPECT_THROW(host.LinkOrCopyFile("D:\\Streets of Rage 2 (USA).bin", "C:\\CV.TMP\\STREETS_.BIN"),
                 HostError)
        << "never over a name that is there";
    EXPECT_THROW(host.LinkOrCopyFile("D:\\MISSING.BIN", "C:\\CV.TMP\\MISSING.BIN"), HostError);
    EXPECT_THROW(host.LinkOrCopyFile("C:\\SEGA", "C:\\CV.TMP\\SEGA.BIN"), HostError);
    EXPECT_FALSE(fs::exists(prefix.driveC() / "CV.TMP" / "MISSING.BIN"));
    EXPECT_FALSE(fs::exists(prefix.driveC() / "CV.TMP" / "SEGA.BIN"));

    // DOS opens the link: the stand-in copies the file its tail names.
    host.ChangeDirectory("C:\\SEGA\\GENEM");
    RunAndRead("genem.exe -frame 2 C:\\CV.TMP\\STREETS_.BIN");
    EXPECT_EQ(ReadFile(folder / "TAILCOPY.BIN"), "streets of rage");

    // A link to a read-only file, and one whose target is gone, are files that deleting removes.
    test::WriteFile(roms / "gone.bin", "gone");
    // The target has to exist while the link is made and is removed afterwards, which leaves a
    // link that leads nowhere.
    host.LinkOrCopyFile("D:\\gone.bin", "C:\\CV.TMP\\GONE.BIN");
    fs::remove(roms / "gone.bin");
    // A test that follows links would call this name missing. The host has to look at the link
    // itself, or it would neither find nor delete it, and CV.TMP could not be emptied.
    EXPECT_EQ(host.FindFirstFile("C:\\CV.TMP\\GONE.*"), "GONE.BIN");
    host.DeleteFiles("C:\\CV.TMP\\*.*");
    EXPECT_TRUE(fs::is_empty(prefix.driveC() / "CV.TMP"));
    EXPECT_EQ(ReadFile(image), "streets of rage") << "the target is never touched";
}

TEST_F(DosBoxTest, AFolderDosCannotNameIsRefusedWithTheReason) {
    struct Case {
        std::string folder;
        std::string reason;
        // A word from the other case's reason, which must not appear: the message has to give the
        // reason that applies and not list both.
        std::string notSaid;
    };
    const Case cases[] = {
        {"caf\xC3\xA9", "DOS names are ASCII", "longer"},
        {"LONGFOLDERNAME", "holds the longer name \"LONGFOLDERNAME\"", "ASCII"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        fs::create_directories(prefix.driveC() / c.folder);
        host.ChangeDirectory("C:\\" + c.folder);
        try {
            // The program is named by its full path in a folder with short names, so the current
            // directory is the one thing that can be refused.
            host.StartProgram("C:\\SEGA\\GENEM\\genem.exe", WindowStyle::Normal,
                              ErrorOutput::Inherit, TaskFollowUp::Awaited);
            ADD_FAILURE() << "DOS cannot start in that folder";
        } catch (const HostError& error) {
            const std::string text = error.what();
            EXPECT_EQ(error.number(), HostErrorNumber::BadFileName);
            EXPECT_NE(text.find(c.reason), std::string::npos) << text;
            EXPECT_EQ(text.find(c.notSaid), std::string::npos) << text;
        }
    }
    EXPECT_FALSE(fs::exists(folder / "TAILOUT.TXT"));
}

}  // namespace
}  // namespace cartivo::host
