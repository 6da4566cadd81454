// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/dosbox_run.h"
#include "host/programs.h"

namespace cartivo::host {

class DriveMap;
class EndReports;
class TaskTable;
struct FoundProgram;
struct TaskOptions;

// DOS programs run inside DOSBox, with every drive it can take mounted under its own letter.
// Each start hands DOSBox two configurations (Cartivo's defaults, then the mounts and the
// command) as memory files that it reads through descriptors: nothing is written into the
// prefix, so nothing stays there, whatever ends first.
class DosBox {
public:
    // Failures of DOSBox after a start, and DOS programs that end with an exit code other
    // than 0, go to `reports`. Removes the run files that earlier versions left.
    DosBox(DriveMap& drives, TaskTable& tasks, EndReports& reports);

    // Starts the DOS program inside DOSBox; `tail` is the command tail as DOS takes it.
    int Start(const FoundProgram& program, const std::string& programWord, std::string_view tail,
              TaskOptions options);

    // Whether a DOS program started now could open the path as it is written: on a drive that
    // DOSBox mounts, and every component an 8.3 name.
    bool CanOpen(std::string_view dosPath) const;

private:
    // The run's own configuration: the mounts, the current folder, the command, and what
    // follows the program's end.
    std::string RunConfiguration(const FoundProgram& program, const std::string& programWord,
                                 std::string_view tail) const;
    int Launch(const std::filesystem::path& dosbox, const std::string& runConfiguration,
               const std::string& programWord, TaskOptions options);

    DriveMap& drives_;
    TaskTable& tasks_;
    EndReports& reports_;
};

// The dosbox on PATH that may be run; `programWord` names the program that needs it in the
// error when there is none.
std::filesystem::path FindDosBox(const std::string& programWord);

// DOSBox's failure, and the run's report, as the portable rules give them, with the signals
// named as Linux names them.
std::optional<std::string> DosBoxFailure(const TaskEnd& end, const std::string& programWord);
std::optional<std::string> DosRunReport(const TaskEnd& end, const std::string& programWord,
                                        const std::filesystem::path& userConfiguration);

// Removes the DOSBox run files that earlier versions wrote into the prefix, once their
// launcher process has ended: its DOSBox read them at its start.
void RemoveStaleRunFiles(const std::filesystem::path& prefix);

}  // namespace cartivo::host
