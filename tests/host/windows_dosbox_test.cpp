// SPDX-License-Identifier: GPL-3.0-or-later
// DOS programs as the Windows host runs them under Wine, in a stand-in of DOSBox.exe of our
// own: where DOSBox is found, what it is given (the configurations every host builds), that
// no run file stays, and the boxes of failed runs.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "host/dosbox_run.h"
#include "host/host_error.h"
#include "host/windows/windows_host.h"
#include "tests/support/windows_tree.h"

namespace cartivo::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string ContentOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> LinesOf(const fs::path& path) {
    std::vector<std::string> lines;
    // Read as bytes, so a CR before the line end would stay in the line. A log that does not exist
    // gives an empty list.
    std::ifstream in(path, std::ios::binary);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// An environment variable set for one test, as it was again after it.
class ScopedVariable {
public:
    ScopedVariable(const wchar_t* name, const std::wstring& value) : name_(name) {
        // The old value is copied before the change, because the pointer belongs to the
        // environment and need not outlive it.
        if (const wchar_t* old = _wgetenv(name))
            old_ = old;
        _wputenv_s(name, value.c_str());
    }
    // An empty value removes the variable on Windows, so one that was not set before is gone
    // again.
    ~ScopedVariable() { _wputenv_s(name_.c_str(), old_.c_str()); }

private:
    std::wstring name_;
    std::wstring old_;
};

std::vector<std::string> RunFilesIn(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code error;
    // A folder that cannot be read gives an empty list, not an exception.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        // Only the beginning of the name counts, so a file that merely looks like a run file is
        // listed too; one test below relies on that.
        if (name.starts_with("dosbox-run-"))
            names.push_back(name);
    }
    return names;
}

// Compared byte for byte as part of the first configuration, so it has to change together with the
// text that the host gives.
const std::string kUsersFileNote =
    "Settings of your own go into dosbox.conf beside\n"
    "# Cartivo.ini: it is read after these, so its settings win.\n";

class WindowsDosBox : public ::testing::Test {
protected:
    WindowsDosBox() {
        fs::remove_all(folder_);
        fs::create_directories(folder_ / "Games");
        fs::create_directories(folder_ / "Start");
        fs::create_directories(folder_ / "bin");
        fs::create_directories(locks_);
        fs::copy_file(BuildMachinePath(CARTIVO_DOSBOX_STAND_IN), folder_ / "bin" / "DOSBox.exe");
        // "MZ" marks a DOS program. The 64 zero bytes after it fill up the DOS header, whose
        // pointer to a newer Windows header is thus zero, so the file is a plain DOS program.
        std::ofstream(folder_ / "Games" / "GENEM.EXE", std::ios::binary)
            << "MZ" + std::string(0x40, '\0');
        wchar_t here[MAX_PATH] = {};
        ::GetCurrentDirectoryW(MAX_PATH, here);
        startedIn_ = here;
        // The launcher's start folder holds Cartivo.ini and the user's dosbox.conf.
        ::SetCurrentDirectoryW((folder_ / "Start").c_str());
        MakeHost();
    }
    ~WindowsDosBox() override {
        // The host goes first. Then the process has to leave the start folder, because Windows
        // does not remove a folder that is some process's current one.
        host_.reset();
        ::SetCurrentDirectoryW(startedIn_.c_str());
        std::error_code error;
        fs::remove_all(folder_, error);
    }

    void MakeHost() {
        host::HostSetup setup;
        setup.prefix = locks_;
        // Without this the new host would be made while the old one still lives, since an
        // assignment destroys the old object last. A test that makes a second host wants a
        // launcher that starts anew.
        host_.reset();
        host_ = std::make_unique<host::WindowsHost>(setup);
        host_->ChangeDrive("C:");
        // The same folder as folder_ / "Games", since Windows does not tell upper case from lower
        // case in names.
        host_->ChangeDirectory("C:\\CVDOSBOX\\GAMES");
    }

    // Runs the line and gives its end; the stand-in does what `todo` says.
    host::TaskEnd Run(const std::string& line, const std::wstring& todo = L"") {
        // The child gets its environment when it is started. The variable is put back when the run
        // is over.
        const ScopedVariable does(L"CARTIVO_DOSBOX_DO", todo);
        const int task =
            host_->StartProgram(line, host::WindowStyle::Minimized, host::ErrorOutput::Inherit,
                                host::TaskFollowUp::Awaited);
        const std::optional<host::TaskEnd> end = host_->WaitForTask(task, 60s);
        EXPECT_TRUE(end) << "DOSBox did not end";
        // A run that never ended has been noted above; the default keeps the test from reading an
        // empty optional.
        return end.value_or(host::TaskEnd{});
    }

    // The order of these members matters: the later ones are built from folder_ and log_, and
    // members are made in the order of their declaration.
    fs::path folder_ = L"C:\\CvDosBox";
    fs::path locks_ = folder_ / "locks";
    fs::path log_ = folder_ / "dosbox.log";
    std::wstring startedIn_;
    ScopedVariable logged_{L"CARTIVO_DOSBOX_LOG", log_.wstring()};
    ScopedVariable path_{L"PATH", (folder_ / "bin").wstring() + L";" + _wgetenv(L"PATH")};
    std::unique_ptr<host::WindowsHost> host_;
};

TEST_F(WindowsDosBox, DosBoxIsFoundOnPathFirstThenWhereItsInstallerPutsIt) {
    struct Case {
        std::vector<fs::path> installed;  // under the folder, beside bin\DOSBox.exe
        bool onPath;
        fs::path found;
    };
    // PATH wins over installed copies. Among those, the 32-bit programs folder comes before the
    // other one even when the latter holds a higher version, and within a folder the highest
    // version wins: 0.74-3 before 0.74-2, and 0.74-2 before plain 0.74. "Other" holds a DOSBox.exe
    // too, but its name does not count.
    const Case cases[] = {
        {{"x86\\DOSBox-0.74-3"}, true, "bin"},
        {{"x86\\DOSBox-0.74-2", "x86\\DOSBox-0.74-3", "x64\\DOSBox-0.74"},
         false,
         "x86\\DOSBox-0.74-3"},
        {{"x86\\DOSBox-0.74", "x86\\DOSBox-0.74-2", "x64\\DOSBox-0.75"},
         false,
         "x86\\DOSBox-0.74-2"},
        {{"x86\\Other", "x64\\DOSBox-0.75"}, false, "x64\\DOSBox-0.75"},
    };
    for (const Case& one : cases) {
        fs::remove_all(folder_ / "x86");
        fs::remove_all(folder_ / "x64");
        fs::create_directories(folder_ / "x86");
        fs::create_directories(folder_ / "x64");
        for (const fs::path& folder : one.installed) {
            fs::create_directories(folder_ / folder);
            fs::copy_file(folder_ / "bin" / "DOSBox.exe", folder_ / folder / "DOSBox.exe");
        }
        // The host is not made anew for each row, so it has to look at these variables at every
        // start and not just once.
        const ScopedVariable programs32(L"ProgramFiles(x86)", (folder_ / "x86").wstring());
        const ScopedVariable programs(L"ProgramFiles", (folder_ / "x64").wstring());
        const ScopedVariable path(
            L"PATH", one.onPath ? (folder_ / "bin").wstring() + L";" + _wgetenv(L"PATH")
                                : std::wstring(L"C:\\windows\\system32"));
        Run("GENEM.EXE");
        const std::vector<std::string> logged = LinesOf(log_);
        ASSERT_FALSE(logged.empty());
        // The first line of the log is the program that ran. Comparing the files themselves
        // ignores how the path is spelled.
        EXPECT_TRUE(fs::equivalent(logged.front(), folder_ / one.found / "DOSBox.exe"))
            << logged.front() << " for " << one.found;
    }
}

TEST_F(WindowsDosBox, WithoutDosBoxADosProgramIsRefusedSayingWhereToGetIt) {
    // Neither of these folders exists in this test, and PATH holds the system's folder only, so
    // every place to look in is empty.
    const ScopedVariable programs32(L"ProgramFiles(x86)", (folder_ / "x86").wstring());
    const ScopedVariable programs(L"ProgramFiles", (folder_ / "x64").wstring());
    const ScopedVariable path(L"PATH", L"C:\\windows\\system32");
    try {
        host_->StartProgram("GENEM.EXE -x", host::WindowStyle::Normal, host::ErrorOutput::Inherit,
                            host::TaskFollowUp::Awaited);
        ADD_FAILURE() << "a DOS program was started without DOSBox";
    } catch (const host::HostError& error) {
        const std::string said = error.what();
        EXPECT_EQ(error.number(), host::HostErrorNumber::FileNotFound);
        EXPECT_NE(said.find("GENEM.EXE"), std::string::npos) << said;
        EXPECT_NE(said.find("DOSBox"), std::string::npos) << said;
        EXPECT_NE(said.find("https://www.dosbox.com/"), std::string::npos) << said;
    }
    // A refused start must leave nothing to wait for: no task and no run file.
    EXPECT_EQ(host_->TaskCount(), 0u);
    EXPECT_EQ(RunFilesIn(locks_), std::vector<std::string>{});
}

TEST_F(WindowsDosBox, ADosBoxThatCannotStartIsReportedAndLeavesNoRunFile) {
    fs::create_directories(folder_ / "broken");
    // A file with the right name is found, but it is no program. So the failure comes only when
    // the process is to be created, and the host has to clean up after itself at that point.
    std::ofstream(folder_ / "broken" / "DOSBox.exe") << "no program\n";
    const ScopedVariable path(L"PATH", (folder_ / "broken").wstring());
    try {
        host_->StartProgram("GENEM.EXE", host::WindowStyle::Normal, host::ErrorOutput::Inherit,
                            host::TaskFollowUp::Awaited);
        ADD_FAILURE() << "a DOSBox.exe that is no program was started";
    } catch (const host::HostError& error) {
        EXPECT_NE(std::string(error.what()).find("Cannot start DOSBox for GENEM.EXE"),
                  std::string::npos)
            << error.what();
    }
    EXPECT_EQ(host_->TaskCount(), 0u);
    EXPECT_EQ(RunFilesIn(locks_), std::vector<std::string>{});
}

TEST_F(WindowsDosBox, DosBoxGetsTheConfigurationsEveryHostBuildsAndTheUsersBetween) {
    // The tail begins with its blank. The percent sign has a meaning of its own in DOS batch
    // files, so it shows whether such a tail gets through.
    const std::string tail = " -frame 2 C:\\ROMS\\100%.BIN";
    std::vector<host::DosBoxMount> mounts;
    for (const host::DriveInfo& drive : host_->Drives()) {
        // Mounts are collected the way the expected configuration needs them: a drive without a
        // medium is left out.
        if (drive.ready)
            mounts.push_back({drive.letter, std::string{drive.letter, ':', '\\'}});
    }
    ASSERT_GE(mounts.size(), 2u) << "C:, D: and Z: are ready, E: is not";
    // Built by the function that every host shares, so the comparison below tests what the Windows
    // host feeds into it. The searches that follow pin down a few lines literally.
    const std::string expected = host::DosRunConfiguration(mounts, {'C', {"CvDosBox", "Games"}},
                                                           'C', "GENEM.EXE", "GENEM.EXE", tail);
    EXPECT_NE(expected.find("mount C \"C:\\\" > nul\nmount -u D > nul\nmount D \"D:\\\" > nul\n"),
              std::string::npos)
        << expected;
    EXPECT_EQ(expected.find("mount E"), std::string::npos) << "E: is not ready";
    EXPECT_EQ(expected.find("mount Z"), std::string::npos) << "Z: is DOSBox's own";

    for (const bool usersFile : {false, true}) {
        const fs::path users = folder_ / "Start" / "dosbox.conf";
        if (usersFile)
            std::ofstream(users) << "[autoexec]\nkeyb fr\n";
        EXPECT_EQ(Run("GENEM.EXE" + tail).exitCode, 0);
        const std::vector<std::string> logged = LinesOf(log_);
        // The log holds the program and then a pair of lines for each configuration: 1 + 2 * 2 =
        // 5, or 1 + 3 * 2 = 7 with the user's file. That file has to stand between the two others,
        // because DOSBox lets a later configuration win.
        ASSERT_EQ(logged.size(), usersFile ? 7u : 5u);
        EXPECT_EQ(logged[1], "-conf");
        EXPECT_EQ(logged[3], "-conf");
        if (usersFile) {
            EXPECT_TRUE(fs::equivalent(logged[4], users)) << logged[4];
            EXPECT_EQ(logged[5], "-conf");
        }
        EXPECT_EQ(ContentOf(log_.wstring() + L".conf1"), host::DosBoxDefaults(kUsersFileNote));
        // The configuration of the run is the last one, so its copy has the number 2 or, behind
        // the user's file, 3. The copies are compared because the run files themselves are gone by
        // now.
        EXPECT_EQ(ContentOf(log_.wstring() + (usersFile ? L".conf3" : L".conf2")), expected);
        EXPECT_EQ(RunFilesIn(locks_), std::vector<std::string>{});
    }
}

TEST_F(WindowsDosBox, AProgramFoundOutsideTheCurrentFolderRunsByItsFullDosPath) {
    fs::create_directories(folder_ / "Tools");
    fs::copy_file(folder_ / "Games" / "GENEM.EXE", folder_ / "Tools" / "OTHER.EXE");
    // The line gives neither the extension nor the spelling on the disk; the host has to find
    // both.
    Run("..\\TOOLS\\OTHER -x");
    const std::string run = ContentOf(log_.wstring() + L".conf2");
    // Names as the drive spells them, which DOS reads whatever their case.
    EXPECT_NE(run.find("cd \\CvDosBox\\Games\n"), std::string::npos) << run;
    EXPECT_NE(run.find("call C:\\CvDosBox\\Tools\\OTHER.EXE -x\n"), std::string::npos) << run;
}

TEST_F(WindowsDosBox, AProgramDosCannotNameIsRefusedBeforeDosBoxStarts) {
    fs::create_directories(folder_ / "Old Games");
    // LONGGONE.EXE fits the eight and three characters of DOS, so the folder's name alone, with
    // its blank and nine characters, is what DOS cannot name.
    fs::copy_file(folder_ / "Games" / "GENEM.EXE", folder_ / "Old Games" / "LONGGONE.EXE");
    const ScopedVariable path(L"PATH",
                              (folder_ / "Old Games").wstring() + L";" + _wgetenv(L"PATH"));
    try {
        host_->StartProgram("LONGGONE -x", host::WindowStyle::Normal, host::ErrorOutput::Inherit,
                            host::TaskFollowUp::Awaited);
        ADD_FAILURE() << "a program under a long folder name was started in DOS";
    } catch (const host::HostError& error) {
        const std::string said = error.what();
        EXPECT_EQ(error.number(), host::HostErrorNumber::BadFileName) << said;
        EXPECT_NE(said.find("Old Games"), std::string::npos) << said;
    }
    EXPECT_FALSE(fs::exists(log_)) << "DOSBox was started";
    EXPECT_EQ(host_->TaskCount(), 0u);
    EXPECT_EQ(RunFilesIn(locks_), std::vector<std::string>{});
}

TEST_F(WindowsDosBox, RunFilesGoOnceDosBoxHasReadThemOrAtItsEnd) {
    for (const wchar_t* todo : {L"hang", L"quiet"}) {
        const ScopedVariable does(L"CARTIVO_DOSBOX_DO", todo);
        const fs::path release = log_.wstring() + L".release";
        fs::remove(release);
        const int task =
            host_->StartProgram("GENEM.EXE", host::WindowStyle::Normal, host::ErrorOutput::Inherit,
                                host::TaskFollowUp::Awaited);
        // The stand-in names what it has read only when it is not quiet.
        const bool said = std::wstring(todo) == L"hang";
        std::vector<std::string> left = RunFilesIn(locks_);
        for (int i = 0; i < 400 && left.size() != (said ? 0u : 2u); ++i) {
            std::this_thread::sleep_for(25ms);
            left = RunFilesIn(locks_);
        }
        EXPECT_EQ(left.size(), said ? 0u : 2u) << "while DOSBox runs";
        EXPECT_FALSE(host_->WaitForTask(task, 0ms)) << "DOSBox still runs";
        std::ofstream(release).put('\n');
        ASSERT_TRUE(host_->WaitForTask(task, 60s));
        EXPECT_EQ(RunFilesIn(locks_), std::vector<std::string>{}) << "after DOSBox's end";
    }
}

TEST_F(WindowsDosBox, ANewStartRemovesTheRunFilesOfLaunchersThatHaveEnded) {
    // A process that has ended stands for a launcher that was killed with DOSBox running.
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION ended{};
    std::wstring line = L"\"" + (folder_ / "bin" / "DOSBox.exe").wstring() + L"\"";
    const ScopedVariable does(L"CARTIVO_DOSBOX_DO", L"early");
    ASSERT_TRUE(::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                 &startup, &ended));
    ::WaitForSingleObject(ended.hProcess, INFINITE);
    ::CloseHandle(ended.hThread);
    ::CloseHandle(ended.hProcess);
    // A run file carries the process id of its launcher in its name. This is how a later start
    // tells files left behind from those of a launcher that still runs.
    const std::string gone = host::RunFileName(ended.dwProcessId, 12);
    const std::string live = host::RunFileName(::GetCurrentProcessId(), 34);
    // The third name begins like a run file but carries no process id, so it must be left alone.
    for (const std::string& name : {gone, live, std::string("dosbox-run-notes.conf")})
        std::ofstream(locks_ / name) << "[autoexec]\n";
    // The removal happens while a host is being made, so no program has to be started for it.
    MakeHost();
    std::vector<std::string> left = RunFilesIn(locks_);
    // A folder gives its names in no fixed order.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{live, "dosbox-run-notes.conf"}));
}

TEST_F(WindowsDosBox, TheRunFilesOfAKilledLauncherGoAtTheNextStartThoughDosBoxStillRuns) {
    // A DOSBox that never says what it read keeps its files to the end of its launcher.
    const ScopedVariable does(L"CARTIVO_DOSBOX_DO", L"quiet");
    // The launcher is a process of its own because it is to be killed in the middle of a run,
    // which the test itself could not survive.
    std::wstring line = L"\"" + BuildMachinePath(CARTIVO_DOSBOX_LAUNCHER).wstring() + L"\" \"" +
                        locks_.wstring() + L"\" C:\\CVDOSBOX\\GAMES GENEM.EXE";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION launcher{};
    ASSERT_TRUE(::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                 &startup, &launcher));
    std::vector<std::string> left;
    for (int i = 0; i < 800 && (left.size() < 2 || !fs::exists(log_.wstring() + L".conf2")); ++i) {
        std::this_thread::sleep_for(25ms);
        left = RunFilesIn(locks_);
    }
    EXPECT_EQ(left.size(), 2u) << "DOSBox runs with its files";
    ::TerminateProcess(launcher.hProcess, 1);
    ::WaitForSingleObject(launcher.hProcess, INFINITE);
    ::CloseHandle(launcher.hThread);
    ::CloseHandle(launcher.hProcess);
    // The killed launcher had no chance to clean up, so both files must still be there for the
    // next start to find.
    EXPECT_EQ(RunFilesIn(locks_).size(), 2u) << "nobody removed them yet";

    MakeHost();
    EXPECT_EQ(RunFilesIn(locks_), std::vector<std::string>{});
    std::ofstream(fs::path(log_.wstring() + L".release")).put('\n');
    std::this_thread::sleep_for(500ms);  // DOSBox ends, and lets its log go
}

TEST_F(WindowsDosBox, FailedRunsAreReportedThroughTheNoticeAsOnEveryHost) {
    struct Case {
        std::wstring todo;
        int exitCode;
        std::string box;  // empty: none
    };
    // The exit code alone does not decide whether there is a box: "fatal" ends with 0 and has one,
    // while "mute" ends with 0 and has none. A code of the DOS program and a status of DOSBox
    // itself are worded differently.
    const Case cases[] = {
        {L"", 0, ""},
        {L"exit 3", 3, "DOS program GENEM.EXE ended with exit code 3."},
        {L"fatal", 0,
         "DOSBox failed while running GENEM.EXE: it stopped on an error (exit status 0).\rIts "
         "last error line: Exit to error: Illegal Unhandled Interrupt Called 6"},
        {L"status 5", 5,
         "DOSBox failed while running GENEM.EXE: it ended with exit status 5.\rIts last error "
         "line: DOSBox could not go on here"},
        {L"early", 0, "DOSBox ended before it started GENEM.EXE."},
        // Nothing of DOSBox's log reached the launcher: how far the run got is not known.
        {L"mute", 0, ""},
        {L"mute status 4", 4,
         "DOSBox failed while running GENEM.EXE: it ended with exit status 4.\rIt wrote no error "
         "message."},
    };
    // Atomic because the host may give its notice from another thread than the one that reads the
    // count.
    std::atomic<int> notices = 0;
    host_->NotifyTaskFailures([&] { ++notices; });
    for (const Case& one : cases) {
        const int before = notices;
        EXPECT_EQ(Run("GENEM.EXE", one.todo).exitCode, one.exitCode);
        // Taking the boxes empties the host's list, so each row sees only its own.
        const std::vector<std::string> boxes = host_->TakeTaskFailures();
        if (one.box.empty()) {
            EXPECT_EQ(boxes, std::vector<std::string>{});
            EXPECT_EQ(notices, before);
        } else {
            EXPECT_EQ(boxes, std::vector<std::string>{one.box});
            // One failure gives exactly one notice.
            EXPECT_EQ(notices, before + 1);
        }
    }

    // A detached run is reported all the same, and a stopped one as Linux tells SIGTERM.
    {
        const ScopedVariable does(L"CARTIVO_DOSBOX_DO", L"exit 7");
        host_->StartProgram("GENEM.EXE", host::WindowStyle::Normal, host::ErrorOutput::Inherit,
                            host::TaskFollowUp::Detached);
        // Nobody waits for a detached task, so the test watches the count of tasks for up to 2400
        // * 25 ms = 60 s.
        for (int i = 0; i < 2400 && host_->TaskCount() > 0; ++i)
            std::this_thread::sleep_for(25ms);
        std::vector<std::string> boxes;
        // The report may come a little after the task has left the count, so this asks again for
        // up to 10 s.
        for (int i = 0; i < 400 && boxes.empty(); ++i) {
            boxes = host_->TakeTaskFailures();
            std::this_thread::sleep_for(25ms);
        }
        EXPECT_EQ(boxes, std::vector<std::string>{"DOS program GENEM.EXE ended with exit code 7."});
    }
    {
        const ScopedVariable does(L"CARTIVO_DOSBOX_DO", L"hang");
        const int task =
            host_->StartProgram("GENEM.EXE", host::WindowStyle::Normal, host::ErrorOutput::Inherit,
                                host::TaskFollowUp::Awaited);
        const host::TaskEnd end = host_->StopTask(task);
        EXPECT_EQ(end.signal, SIGTERM);
        const std::vector<std::string> boxes = host_->TakeTaskFailures();
        // An assertion, because the check below reads the first box.
        ASSERT_EQ(boxes.size(), 1u);
        // Only the beginning is compared, since a line about DOSBox's last error may follow.
        EXPECT_TRUE(
            boxes[0].starts_with("DOSBox failed while running GENEM.EXE: it was ended by "
                                 "signal 15 (Terminated)."))
            << boxes[0];
        EXPECT_EQ(RunFilesIn(locks_), std::vector<std::string>{});
    }
    // The notice refers to the local counter, so it has to be taken off before the counter goes
    // out of scope.
    host_->NotifyTaskFailures({});
}

}  // namespace
}  // namespace cartivo::test
