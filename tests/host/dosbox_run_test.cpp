// SPDX-License-Identifier: GPL-3.0-or-later
// The DOSBox run as every host builds it: the run's configuration for given mounts, folder,
// program and tail, the names of run files, and the lines of DOSBox that say which
// configuration it has read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/dosbox_run.h"
#include "host/host_error.h"

namespace cartivo::host {
namespace {

// Compares the configuration text of a run, piece by piece, with what DOSBox has to execute, and
// checks the helpers that recognise a run file's name and a DOSBox log line; no DOSBox is started.
// The batch tells its progress by redirections to names on drive Z:, first START and then EXIT
// with the exit code. These closing lines are reached only by a nonzero exit code, because the
// batch leaves earlier on zero.
const std::string kRunEnd =
    "rem > Z:\\CARTIVO\\EXIT.%CVH%%CVT%%CVU%\n"
    "echo GENEM.EXE ended with exit code %CVH%%CVT%%CVU%. A key closes DOSBox.\n"
    "pause > nul\n"
    "exit\n";

TEST(DosRunConfigurationTest, MountsEveryDriveButZThenRunsTheExactTailInItsFolder) {
    const std::vector<DosBoxMount> mounts = {
        {'C', "C:\\"}, {'D', "/home/player/100% games"}, {'Z', "/"}};
    const std::string text = DosRunConfiguration(mounts, {'C', {"SEGA", "GENEM"}}, 'C', "GENEM.EXE",
                                                 "GENEM.EXE", " -frame 2 C:\\ROMS\\100%.BIN");
    // Each drive is unmounted before it is mounted, so a mount made earlier under that letter does
    // not stand in the way. A percent sign is doubled because batch processing takes a single one
    // as the start of a variable: "100% games" is written "100%% games".
    const std::string start =
        "[autoexec]\n"
        "@echo off\n"
        "mount -u C > nul\n"
        "mount C \"C:\\\" > nul\n"
        "mount -u D > nul\n"
        "mount D \"/home/player/100%% games\" > nul\n"
        "C:\n"
        "cd \\SEGA\\GENEM\n"
        "rem > Z:\\CARTIVO\\START\n"
        "call GENEM.EXE -frame 2 C:\\ROMS\\100%%.BIN\n"
        "if not errorlevel 1 exit\n";
    // Only the start and the end are compared, so the lines between them, which work out the exit
    // code, may change without touching this test.
    EXPECT_EQ(text.substr(0, start.size()), start);
    EXPECT_TRUE(text.ends_with(kRunEnd)) << text;
    EXPECT_EQ(text.find("mount Z"), std::string::npos);
}

TEST(DosRunConfigurationTest, ADriveWhoseFolderDosBoxCannotTakeIsLeftOutUnlessTheRunNeedsIt) {
    const std::vector<DosBoxMount> mounts = {{'C', "C:\\"}, {'E', "/media/a \"quoted\" disc"}};
    const std::string text =
        DosRunConfiguration(mounts, {'C', {}}, 'C', "GENEM.EXE", "GENEM.EXE", "");
    EXPECT_EQ(text.find("mount E"), std::string::npos) << text;
    EXPECT_NE(text.find("mount C \"C:\\\" > nul\n"), std::string::npos) << text;
    try {
        // The mounts are the same as before, but now the program lies on E:, so leaving that drive
        // out would start nothing and the call has to throw.
        DosRunConfiguration(mounts, {'C', {}}, 'E', "E:\\GENEM.EXE", "E:\\GENEM.EXE", "");
        ADD_FAILURE() << "a program on a drive DOSBox cannot take was started";
    } catch (const HostError& error) {
        EXPECT_NE(std::string(error.what()).find("Drive E: cannot be given to DOSBox"),
                  std::string::npos)
            << error.what();
    }
}

TEST(DosRunFilesTest, ARunFileNamesItsLauncherAndNoOtherNameDoes) {
    EXPECT_EQ(RunFileName(4242, 17), "dosbox-run-4242-17.conf");
    EXPECT_EQ(RunFileOwner(RunFileName(4242, 4000000000ul)), 4242ul);
    // The owner is read only from a name with both numbers and nothing after ".conf". A looser
    // match could take a user's own file for a run file.
    for (const char* other : {"dosbox-run-4242.conf", "dosbox-run--1.conf", "dosbox-run-x-1.conf",
                              "dosbox-run-1-2.conf.bak", "dosbox.conf", "dosbox-run-1-2x.conf"})
        EXPECT_FALSE(RunFileOwner(other)) << other;
}

TEST(DosRunFilesTest, DosBoxSaysWhichConfigurationFileItHasRead) {
    EXPECT_EQ(ConfigurationReadBy("CONFIG:Loading primary settings from config file C:\\a b.conf"),
              "C:\\a b.conf");
    // The path runs to the end of the line with its blanks kept and a closing carriage return
    // dropped. When nothing follows the words, there is no path to give.
    EXPECT_EQ(ConfigurationReadBy("CONFIG:Loading additional settings from config file x.conf\r"),
              "x.conf");
    for (const char* other : {"CONFIG:Loading primary settings from config file ",
                              "SHELL:Redirect output to Z:\\CARTIVO\\START",
                              "CONFIG: Generating default configuration."})
        EXPECT_FALSE(ConfigurationReadBy(other)) << other;
}

}  // namespace
}  // namespace cartivo::host
