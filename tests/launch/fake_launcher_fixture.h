// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/ascii_case.h"
#include "host/command_line.h"
#include "host/dos_path.h"
#include "launch/launcher.h"
#include "tests/launch/emulator_run.h"
#include "tests/support/child_check.h"
#include "tests/support/fake_host.h"
#include "tests/support/recording_controls.h"
#include "tests/support/scripted_message_box.h"

namespace cartivo::test {

// A launcher on the fake host, with recorded boxes and controls. Besides what the fake lets a
// test look at, it speaks the vocabulary that the launch cases run on both hosts share with
// RealLauncher.
class FakeLauncher {
public:
    static constexpr const char* kHostName = "FakeHost";

    void AddFile(const std::string& dosPath, const std::string& content) {
        host.AddFile(dosPath, content);
    }
    void AddFolder(const std::string& dosPath) { host.AddFolder(dosPath); }
    void Remove(const std::string& dosPath) { host.DeleteFiles(dosPath); }
    bool Exists(const std::string& dosPath) const { return host.Exists(dosPath); }
    std::optional<std::string> Content(const std::string& dosPath) const {
        return host.Content(dosPath);
    }
    // Every entry of the folder, hidden ones too, in byte order.
    std::vector<std::string> Entries(const std::string& dosFolder) const {
        return host.Entries(dosFolder);
    }
    void AddEmulator(const std::string& dosFolder, const std::string& name) {
        host.AddFile(host::JoinDosPath(dosFolder, name), "emulator");
    }
    // An emulator whose start fails, here because the test says so.
    void AddUnstartableEmulator(const std::string& dosFolder, const std::string& name) {
        AddEmulator(dosFolder, name);
        host.FailOn(Operation::Start, name, host::HostErrorNumber::PermissionDenied);
    }
    void ExpectUnstartableReason(const std::string& text) const {
        EXPECT_NE(text.find("error 70"), std::string::npos) << text;
    }
    void AddDrive(char letter) { host.AddDrive(letter); }
    // A file another user could have written; gives the reason the host names.
    static std::optional<std::string> WhyNoFileIsForeign() { return std::nullopt; }
    std::string MakeForeign(const std::string& dosPath) {
        const std::string reason = "another user may write into C:\\";
        host.SetForeign(dosPath, reason);
        return reason;
    }
    // The one start, of a program the launcher never watches: it is no task of the host.
    void ExpectTheEmulatorStartedUnwatched() const {
        ASSERT_EQ(host.started.size(), 1u);
        const StartedProgram& start = host.started.back();
        EXPECT_EQ(start.style, host::WindowStyle::Normal);
        EXPECT_EQ(start.errors, host::ErrorOutput::Inherit);
        EXPECT_EQ(start.followUp, host::TaskFollowUp::Detached);
        EXPECT_EQ(host.TaskCount(), 0u);
    }
    // An archive whose unpacker, a script, writes the files into the folder its command line
    // names last, in upper case as the unpacker we ship names them, when the archive it names
    // first is there.
    void AddArchive(const std::string& dosPath,
                    const std::vector<std::pair<std::string, std::string>>& files) {
        host.AddFile(dosPath, "archive");
        ScriptedProgram unpacker;
        unpacker.work = [files](FakeHost& machine, const std::string& commandLine) {
            const std::vector<std::string> words = host::SplitCommandLine(commandLine);
            if (words.size() < 3 || !machine.Exists(words[1]))
                return;
            for (const auto& [name, content] : files)
                machine.AddFile(words.back() + "\\" + host::ToUpperAscii(name), content);
        };
        host.ScriptProgram("PKUNZIP", unpacker);
    }
    // The last start, which must be of the emulator in the folder; every start is then
    // forgotten.
    EmulatorRun TakeLastRun(const std::string& dosFolder) {
        if (host.started.empty()) {
            ADD_FAILURE() << "nothing started";
            return {};
        }
        const StartedProgram start = host.started.back();
        host.started.clear();
        std::vector<std::string> words = host::SplitCommandLine(start.commandLine);
        EmulatorRun run;
        if (!words.empty()) {
            run.name = words.front();
            words.erase(words.begin());
        }
        run.arguments = words;
        run.inItsFolder = host::EqualsIgnoringCase(start.directory, dosFolder);
        return run;
    }
    // No program started in the folder, as the emulator starts in its own.
    void ExpectNoRunIn(const std::string& dosFolder) {
        for (const StartedProgram& start : host.started) {
            EXPECT_FALSE(host::EqualsIgnoringCase(start.directory, dosFolder))
                << "started there: " << start.commandLine;
        }
    }
    void ExpectNothingStarted() { EXPECT_TRUE(host.started.empty()); }
    void ExpectStartCount(std::size_t count) { EXPECT_EQ(host.started.size(), count); }
    void ExpectChanges(const std::vector<std::string>& changes) {
        EXPECT_EQ(host.changes, changes);
    }
    void ForgetChanges() { host.changes.clear(); }
    int EndCount() const { return host.endCount; }
    ChildReport RunWithAnUnlistableFolder(const std::string& dosFolder,
                                          const std::string& emulatorPath) {
        host.FailOn(Operation::List, dosFolder, host::HostErrorNumber::PermissionDenied);
        boxes.shown.clear();
        controls.emulatorPath = emulatorPath;
        launcher.Run();
        return {std::nullopt, DescribeBoxes(boxes.shown) + "path: " + controls.emulatorPath +
                                  "\ncurrent: " + host.CurrentDirectory() + "\n"};
    }
    // What the fake says of a listing that the test made fail.
    static std::string UnlistableReason(const std::string&, const std::string& searched) {
        return "Cannot use " + searched + ": error 70, as the test asked";
    }

    ScriptedMessageBox boxes;
    FakeHost host{&boxes};
    RecordingControls controls;
    launch::Launcher launcher{host, host, controls};
};

class FakeLauncherTest : public ::testing::Test, public FakeLauncher {};

}  // namespace cartivo::test
