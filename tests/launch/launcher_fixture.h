// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "host/host_setup.h"
#include "launch/launcher.h"
#include "tests/support/recording_controls.h"
#include "tests/support/scripted_message_box.h"
#include "tests/support/temp_prefix.h"

namespace cartivo::test {

// A launcher on a real host in a temporary prefix, with recorded boxes and controls.
class LauncherTest : public ::testing::Test {
protected:
    // An emulator stand-in, a native program, that records how it was started.
    std::filesystem::path MakeEmulator(const std::string& dosFolder, const std::string& name) {
        const std::filesystem::path folder = Native(dosFolder);
        std::filesystem::create_directories(folder);
        std::filesystem::copy_file(CARTIVO_EMULATOR_STAND_IN, folder / name,
                                   std::filesystem::copy_options::overwrite_existing);
        return folder;
    }

    // What the emulator stand-in in the folder recorded, once it has run.
    static std::vector<std::string> RecordedRun(const std::filesystem::path& folder) {
        const auto file = folder / "args.txt";
        for (int i = 0; i < 200 && !std::filesystem::exists(file); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        std::vector<std::string> lines;
        std::ifstream in(file);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    // The name the emulator stand-in in the folder was started by, once RecordedRun saw it run.
    static std::string StartedAs(const std::filesystem::path& folder) {
        std::string name;
        std::ifstream in(folder / "started-as.txt");
        std::getline(in, name);
        return name;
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

    TempPrefix prefix;
    ScriptedMessageBox boxes;
    int endCount = 0;
    std::unique_ptr<host::Host> madeHost =
        host::MakeHost({prefix.path(), std::vector<std::filesystem::path>{CARTIVO_BIN_DIR}, &boxes,
                        [this] { ++endCount; }});
    host::Host& host = *madeHost;
    RecordingControls controls;
    launch::Launcher launcher{host, controls};
};

}  // namespace cartivo::test
