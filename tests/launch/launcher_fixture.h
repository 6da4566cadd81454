// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "host/host_setup.h"
#include "launch/launcher.h"
#include "tests/launch/emulator_run.h"
#include "tests/support/child_check.h"
#include "tests/support/recording_controls.h"
#include "tests/support/scripted_message_box.h"
#include "tests/support/stand_in_start.h"
#include "tests/support/temp_prefix.h"
#include "tests/support/windowless_desktop.h"
#include "tests/support/zip_files.h"

namespace cartivo::test {

// A launcher on the platform's host in a temporary prefix, with recorded boxes and controls.
// Besides its own helpers it speaks the vocabulary that the launch cases run on both hosts
// share with FakeLauncher.
class RealLauncher {
public:
    static constexpr const char* kHostName = "RealHost";

    // An emulator stand-in, a native program, that records how it was started.
    std::filesystem::path MakeEmulator(const std::string& dosFolder, const std::string& name) {
        const std::filesystem::path folder = Native(dosFolder);
        std::filesystem::create_directories(folder);
        std::filesystem::copy_file(BuiltFile(CARTIVO_EMULATOR_STAND_IN), folder / name,
                                   std::filesystem::copy_options::overwrite_existing);
        return folder;
    }

    // What the emulator stand-in in the folder recorded, once it has run: its arguments, then
    // its working folder, one a line.
    static std::vector<std::string> RecordedRun(const std::filesystem::path& folder) {
        const std::optional<StandInStart> start = AwaitStandInStart(folder);
        if (!start)
            return {};
        std::vector<std::string> lines = start->arguments;
        lines.push_back(start->workingFolder);
        return lines;
    }

    // The name the emulator stand-in in the folder was started by, once RecordedRun saw it run.
    static std::string StartedAs(const std::filesystem::path& folder) {
        const std::optional<StandInStart> start = AwaitStandInStart(folder);
        return start ? start->startedAs : std::string();
    }

    // Waits until every program the host started has ended and been reaped, so that what it
    // wrote is complete; a started emulator is never watched, so there is no task to wait on.
    void AwaitEveryTaskEnded() const {
        for (int i = 0; i < 3000 && host.TaskCount() > 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_EQ(host.TaskCount(), 0u) << "a started program did not end";
    }

    // The native path of a DOS path, through the same drives as the host's.
    std::filesystem::path Native(const std::string& dosPath) const {
        return prefix.NativeOf(dosPath);
    }

    // The shared vocabulary.
    void AddFile(const std::string& dosPath, const std::string& content) {
        WriteFile(Native(dosPath), content);
    }
    void AddFolder(const std::string& dosPath) {
        std::filesystem::create_directories(Native(dosPath));
    }
    void Remove(const std::string& dosPath) { std::filesystem::remove(Native(dosPath)); }
    bool Exists(const std::string& dosPath) const {
        std::error_code error;
        return std::filesystem::exists(std::filesystem::symlink_status(Native(dosPath), error));
    }
    // Every entry of the folder, hidden ones too, in byte order.
    std::vector<std::string> Entries(const std::string& dosFolder) const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(Native(dosFolder)))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    std::optional<std::string> Content(const std::string& dosPath) const {
        if (!Exists(dosPath))
            return std::nullopt;
        return ReadFile(Native(dosPath));
    }
    void AddEmulator(const std::string& dosFolder, const std::string& name) {
        MakeEmulator(dosFolder, name);
    }
    // An emulator whose start fails: a file that is no program.
    void AddUnstartableEmulator(const std::string& dosFolder, const std::string& name) {
        AddFile(dosFolder + "\\" + name, "not a program");
    }
    static void ExpectUnstartableReason(const std::string& text) {
        EXPECT_NE(text.find(NotAProgramReason()), std::string::npos) << text;
        // Windows' text for it names the file through an insert, which the user never sees.
        EXPECT_EQ(text.find("%1"), std::string::npos) << text;
    }
    void AddDrive(char letter) { prefix.AddDrive(letter); }
    // A file another user could have written: anyone may; gives the reason the host names.
    static std::optional<std::string> WhyNoFileIsForeign() { return WhyNoFileCanBeForeign(); }
    std::string MakeForeign(const std::string& dosPath) {
        std::filesystem::permissions(Native(dosPath), static_cast<std::filesystem::perms>(0646));
        return "other users may write into " + Native(dosPath).string() + " (mode 0646)";
    }
    // The stand-in ends on its own as a detached task; how it was started is its record.
    void ExpectTheEmulatorStartedUnwatched() const {}
    // A ZIP archive that the unpacker we ship unpacks into the files.
    void AddArchive(const std::string& dosPath, const ZipFiles& files) {
        const std::filesystem::path archive = Native(dosPath);
        std::filesystem::create_directories(archive.parent_path());
        // Made under a name the zip tool takes as it is, for an archive named without ".zip".
        const std::filesystem::path made = archive.parent_path() / "made-by-zip.zip";
        MakeZip(made, files);
        std::filesystem::rename(made, archive);
    }
    // The last run of the emulator in the folder, once it has run; later runs are seen anew.
    EmulatorRun TakeLastRun(const std::string& dosFolder) {
        const std::filesystem::path folder = Native(dosFolder);
        EmulatorRun run{{}, {}, false};
        if (const std::optional<StandInStart> start = AwaitStandInStart(folder)) {
            run = {start->startedAs, start->arguments, start->workingFolder == folder.string()};
        }
        ForgetStandInStart(folder);
        return run;
    }
    // No emulator in the folder ran.
    void ExpectNoRunIn(const std::string& dosFolder) {
        AwaitEveryTaskEnded();
        EXPECT_FALSE(StandInStarted(Native(dosFolder))) << "the emulator must not start";
    }
    // A started program is a task of the host until it has ended.
    void ExpectNothingStarted() const { EXPECT_EQ(host.TaskCount(), 0u); }
    // The Linux host keeps no record of its starts: the emulator's own record says it ran.
    void ExpectStartCount(std::size_t /*count*/) const {}
    // The Linux host keeps no log of what changed: the cases say it through the files.
    void ExpectChanges(const std::vector<std::string>& /*changes*/) {}
    void ForgetChanges() {}
    int EndCount() const { return endCount; }
    // A Run of the emulator path as a user whom file modes bind, the folder entered but not
    // listed: its boxes, then the emulator path and the current directory it left.
    ChildReport RunWithAnUnlistableFolder(const std::string& dosFolder,
                                          const std::string& emulatorPath) {
        std::filesystem::permissions(Native(dosFolder), static_cast<std::filesystem::perms>(0311));
        const std::filesystem::path prefixPath = prefix.path();
        const std::string language = controls.language;
        return RunBoundByModes({prefixPath}, [&] {
            ScriptedMessageBox shown;
            host::HostSetup setup;
            setup.prefix = prefixPath;
            const auto user = host::MakeHost(std::move(setup));
            WindowlessDesktop windowless(&shown, [] {});
            RecordingControls window;
            window.language = language;
            window.emulatorPath = emulatorPath;
            launch::Launcher userLauncher(*user, windowless, window);
            userLauncher.Run();
            // A started emulator ends as the child's user, before the folders are given back.
            for (int i = 0; i < 3000 && user->TaskCount() > 0; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            return DescribeBoxes(shown.shown) + "path: " + window.emulatorPath +
                   "\ncurrent: " + user->CurrentDirectory() + "\n";
        });
    }
    // Why the host could not list the folder, as its box says.
    static std::string UnlistableReason(const std::string& dosFolder, const std::string&) {
        return "Cannot read the folder " + dosFolder + ": Permission denied";
    }

    TempPrefix prefix;
    ScriptedMessageBox boxes;
    int endCount = 0;
    WindowlessDesktop desktop{&boxes, [this] { ++endCount; }};
    std::unique_ptr<host::Host> madeHost =
        host::MakeHost({prefix.path(), std::vector<std::filesystem::path>{CARTIVO_BIN_DIR}});
    host::Host& host = *madeHost;
    RecordingControls controls;
    launch::Launcher launcher{host, desktop, controls};
};

class LauncherTest : public ::testing::Test, public RealLauncher {};

// Start-ups and Runs on the real host, as the cases of every host and those of Linux alone see
// them.
class StartupTest : public LauncherTest {};
class RunTest : public LauncherTest {
protected:
    RunTest() { controls.language = "1 - USA text in game"; }
};

}  // namespace cartivo::test
