// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/linux/dosbox.h"
#include "host/programs.h"

namespace cartivo::host {

class DriveMap;
class EndReports;
class TaskTable;
class UniqueFd;

enum class ProgramKind { Native, Dos };

struct TaskOptions {
    ErrorOutput errors = ErrorOutput::Inherit;
    TaskFollowUp followUp = TaskFollowUp::Awaited;
};

struct FoundProgram {
    std::filesystem::path native;
    ProgramKind kind = ProgramKind::Native;
    bool inCurrentDirectory = false;
};

// Starts programs by DOS command line: native ones directly, DOS ones inside DOSBox.
class ProgramStarter {
public:
    // Failures of DOSBox after a start go to `reports`.
    ProgramStarter(DriveMap& drives, TaskTable& tasks, EndReports& reports,
                   std::vector<std::filesystem::path> programFolders);

    int Start(std::string_view commandLine, WindowStyle style, TaskOptions options);

    // The program a command line's first word names, found as the host finds it.
    FoundProgram Find(const std::string& programWord) const;
    // Whether the program runs inside DOSBox; false also for a file that is no program.
    bool IsDosProgram(const std::string& programPath) const;
    // Whether a DOS program started now could open the path as it is written: on a drive that
    // DOSBox mounts, and every component an 8.3 name.
    bool DosCanOpen(std::string_view dosPath) const;

private:
    int StartNative(const FoundProgram& program, std::string_view commandLine,
                    const std::vector<std::string>& words, TaskOptions options);

    DriveMap& drives_;
    TaskTable& tasks_;
    EndReports& reports_;
    std::vector<std::filesystem::path> programFolders_;
    DosBox dosbox_;
};

// The folders of PATH, in order.
std::vector<std::filesystem::path> PathFolders();

// The environment of a started program: ours, with the command line that started it in
// CARTIVO_COMMAND_LINE (as Windows programs read theirs whole), or without that variable, and
// with CARTIVO_PREFIX naming our prefix absolutely, so that a helper sees the same drives
// from any working folder; the menu entry's word on where Cartivo starts is left out.
std::vector<std::string> ChildEnvironment(std::optional<std::string_view> commandLine,
                                          const std::filesystem::path& prefix);

// What a started program gets besides its own standard output and an empty standard input.
struct ChildDescriptors {
    // Takes standard output as well as standard error, for a program that reports its own
    // fatal errors on standard output.
    bool outputToErrorToo = false;
    // Open descriptors that the program keeps at their own numbers, to open as /dev/fd/N.
    std::vector<int> kept;
};

// Starts the program in the folder, its standard input empty and its standard error into
// `errorOutput` when that is open. Returns its process id.
pid_t Spawn(const std::filesystem::path& program, const std::vector<std::string>& arguments,
            const std::filesystem::path& workingFolder, const UniqueFd& errorOutput,
            const std::vector<std::string>& environment, const ChildDescriptors& more = {});

// Where the current executable lives.
std::filesystem::path OwnProgramFolder();
// Where the launcher looks for its helper programs: the private folder of an installed
// program (<prefix>/libexec/cartivo beside <prefix>/bin) first, so that an unrelated pkunzip
// beside it never wins, then its own folder, as in the build tree.
std::vector<std::filesystem::path> OwnProgramFolders();

}  // namespace cartivo::host
