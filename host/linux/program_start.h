// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/host.h"

namespace cartivo::host {

class DriveMap;
class EndReports;
class TaskTable;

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
    int StartDos(const FoundProgram& program, const std::string& programWord, std::string_view tail,
                 TaskOptions options);
    std::string DosBoxConfiguration(const FoundProgram& program, const std::string& programWord,
                                    std::string_view tail) const;

    DriveMap& drives_;
    TaskTable& tasks_;
    EndReports& reports_;
    std::vector<std::filesystem::path> programFolders_;
    int configurationCount_ = 0;
};

// What a box says about DOSBox's end, when it failed: ended by a signal, with an exit status
// other than 0, or (as DOSBox does for its own fatal errors) with status 0 after an "Exit to
// error" line on its standard error. Nothing for a normal end, whatever else it printed.
std::optional<std::string> DosBoxFailure(const TaskEnd& end, const std::string& programWord);

// Removes the DOSBox run files in the prefix whose launcher process has ended.
void RemoveStaleRunFiles(const std::filesystem::path& prefix);

// Where the current executable lives.
std::filesystem::path OwnProgramFolder();
// Where the launcher looks for its helper programs: the private folder of an installed
// program (<prefix>/libexec/cartivo beside <prefix>/bin) first, so that an unrelated pkunzip
// beside it never wins, then its own folder, as in the build tree.
std::vector<std::filesystem::path> OwnProgramFolders();

}  // namespace cartivo::host
