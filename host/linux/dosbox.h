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
struct FoundProgram;
struct TaskOptions;

// DOS programs run inside DOSBox, with every drive it can take mounted under its own letter.
// Each start writes two run files into the prefix (Cartivo's defaults, then the mounts and the
// command), which go when DOSBox ends, or at the next start after the launcher that wrote
// them has gone.
class DosBox {
public:
    // Failures of DOSBox after a start go to `reports`. Removes stale run files.
    DosBox(DriveMap& drives, TaskTable& tasks, EndReports& reports);

    // Starts the DOS program inside DOSBox; `tail` is the command tail as DOS takes it.
    int Start(const FoundProgram& program, const std::string& programWord, std::string_view tail,
              TaskOptions options);

    // Whether a DOS program started now could open the path as it is written: on a drive that
    // DOSBox mounts, and every component an 8.3 name.
    bool CanOpen(std::string_view dosPath) const;

private:
    struct RunFiles;

    // The text of the run file: the mounts, the current folder and the command.
    std::string RunConfiguration(const FoundProgram& program, const std::string& programWord,
                                 std::string_view tail) const;
    RunFiles WriteRunFiles(const FoundProgram& program, const std::string& programWord,
                           std::string_view tail);
    int Launch(const std::filesystem::path& dosbox, RunFiles runFiles,
               const std::string& programWord, TaskOptions options);

    DriveMap& drives_;
    TaskTable& tasks_;
    EndReports& reports_;
    int runFileCount_ = 0;
};

// The dosbox on PATH that may be run; `programWord` names the program that needs it in the
// error when there is none.
std::filesystem::path FindDosBox(const std::string& programWord);

// What a box says about DOSBox's end, when it failed: ended by a signal, with an exit status
// other than 0, or (as DOSBox does for its own fatal errors) with status 0 after an "Exit to
// error" line on its standard error. Nothing for a normal end, whatever else it printed.
std::optional<std::string> DosBoxFailure(const TaskEnd& end, const std::string& programWord);

// Removes the DOSBox run files in the prefix whose launcher process has ended.
void RemoveStaleRunFiles(const std::filesystem::path& prefix);

}  // namespace cartivo::host
