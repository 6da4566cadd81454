#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "host.h"

namespace cartivo::host {

class DriveMap;
class TaskTable;

enum class ProgramKind { Native, Dos };

struct FoundProgram {
    std::filesystem::path native;
    ProgramKind kind = ProgramKind::Native;
    bool inCurrentDirectory = false;
};

// Starts programs by DOS command line: native ones directly, DOS ones inside DOSBox.
class ProgramStarter {
public:
    ProgramStarter(DriveMap& drives, TaskTable& tasks,
                   std::vector<std::filesystem::path> programFolders);

    int Start(std::string_view commandLine, WindowStyle style, ErrorOutput errors);

    // The program a command line's first word names, found as the host finds it.
    FoundProgram Find(const std::string& programWord) const;

private:
    int StartNative(const FoundProgram& program, const std::vector<std::string>& words,
                    ErrorOutput errors);
    int StartDos(const FoundProgram& program, const std::string& programWord, std::string_view tail,
                 ErrorOutput errors);
    std::string DosBoxConfiguration(const FoundProgram& program, const std::string& programWord,
                                    std::string_view tail) const;

    DriveMap& drives_;
    TaskTable& tasks_;
    std::vector<std::filesystem::path> programFolders_;
    int configurationCount_ = 0;
};

// Where the current executable lives; the launcher looks for its helper programs there.
std::filesystem::path OwnProgramFolder();

}  // namespace cartivo::host
