// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/linux/dosbox.h"

#include <fcntl.h>
#include <signal.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

#include "host/end_reports.h"
#include "host/host_error.h"
#include "host/linux/drive_map.h"
#include "host/linux/native_error.h"
#include "host/linux/native_file.h"
#include "host/linux/program_start.h"
#include "host/linux/task_table.h"
#include "host/posix/unique_fd.h"

namespace fs = std::filesystem;

namespace cartivo::host {

namespace {

static_assert(TaskTable::kErrorTailBytes == kDosBoxOutputTailBytes,
              "a run's report knows how much of DOSBox's output the task table keeps");

// Where the defaults say the user's own settings go.
constexpr std::string_view kUsersFileNote =
    "Settings of your own go into dosbox.conf beside\n"
    "# dosdevices: it is read after these, so its settings win.\n";

DosPlace PlaceOf(const DosLocation& location) {
    return {location.drive, location.components};
}

std::string SignalName(int signal) {
    // sigdescr_np, unlike strsignal, may be called from the watcher's thread.
    const char* name = ::sigdescr_np(signal);
    return name ? name : "";
}

// A memory file holding the text, which DOSBox reads as /dev/fd/N: nothing in the prefix to
// remove, whatever ends first.
UniqueFd ConfigurationDescriptor(std::string_view text) {
    UniqueFd fd(::memfd_create("cartivo-dosbox-run", MFD_CLOEXEC));
    if (!fd.valid())
        ThrowFromErrno(errno, "Cannot hand DOSBox its configuration:", "memfd_create");
    if (const int error = WriteAll(fd.get(), text))
        ThrowFromErrno(error, "Cannot hand DOSBox its configuration:", "memfd write");
    return fd;
}

std::string DescriptorPath(const UniqueFd& fd) {
    return "/dev/fd/" + std::to_string(fd.get());
}

bool ProcessIsGone(pid_t pid) {
    return pid <= 0 || (::kill(pid, 0) != 0 && errno == ESRCH);
}

}  // namespace

std::optional<std::string> DosBoxFailure(const TaskEnd& end, const std::string& programWord) {
    return DosBoxFailure(end, programWord, SignalName);
}

std::optional<std::string> DosRunReport(const TaskEnd& end, const std::string& programWord,
                                        const fs::path& userConfiguration) {
    return DosRunReport(end, programWord, userConfiguration.string(), SignalName);
}

void RemoveStaleRunFiles(const fs::path& prefix) {
    std::error_code error;
    for (const FolderEntry& entry : FolderEntries(prefix, error)) {
        const std::optional<unsigned long> owner = RunFileOwner(entry.name);
        if (owner && ProcessIsGone(static_cast<pid_t>(*owner))) {
            std::error_code ignored;
            fs::remove(prefix / entry.name, ignored);
        }
    }
}

DosBox::DosBox(DriveMap& drives, TaskTable& tasks, EndReports& reports)
    : drives_(drives), tasks_(tasks), reports_(reports) {
    RemoveStaleRunFiles(drives_.prefix());
}

fs::path FindDosBox(const std::string& programWord) {
    for (const fs::path& folder : PathFolders()) {
        fs::path dosbox = folder / "dosbox";
        if (IsRegularFile(dosbox) && ::access(dosbox.c_str(), X_OK) == 0)
            return dosbox;
    }
    throw HostError(
        HostErrorNumber::FileNotFound,
        "DOSBox is not installed (no dosbox on PATH); it is needed to run " + programWord);
}

int DosBox::Start(const FoundProgram& program, const std::string& programWord,
                  std::string_view tail, TaskOptions options) {
    RequireDosCommand(programWord, tail);
    const fs::path dosbox = FindDosBox(programWord);
    return Launch(dosbox, RunConfiguration(program, programWord, tail), programWord, options);
}

int DosBox::Launch(const fs::path& dosbox, const std::string& runConfiguration,
                   const std::string& programWord, TaskOptions options) {
    // Settings are read in this order, a later one winning: ours, the user's, the run's. Their
    // [autoexec] lines run in the same order, so the run's come after the user's.
    const UniqueFd defaults = ConfigurationDescriptor(DosBoxDefaults(kUsersFileNote));
    const UniqueFd run = ConfigurationDescriptor(runConfiguration);
    std::vector<std::string> arguments = {"dosbox", "-conf", DescriptorPath(defaults)};
    fs::path userConfiguration = drives_.prefix() / "dosbox.conf";
    if (IsRegularFile(userConfiguration))
        arguments.insert(arguments.end(), {"-conf", userConfiguration.string()});
    else
        userConfiguration.clear();
    arguments.insert(arguments.end(), {"-conf", DescriptorPath(run)});

    // DOSBox's output is always read, for the box that a failure gets: 0.74 writes its own
    // fatal errors on standard output, the rest on standard error. A pipe keeps only its
    // tail, since what DOSBox writes has no bound.
    int pipeEnds[2] = {-1, -1};
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0)
        ThrowFromErrno(errno, "Cannot read the errors of", "DOSBox");
    UniqueFd outputRead(pipeEnds[0]);
    const UniqueFd outputWrite(pipeEnds[1]);
    const pid_t pid = Spawn(dosbox, arguments, drives_.CurrentLocation().native, outputWrite,
                            ChildEnvironment(std::nullopt, drives_.prefix()),
                            {true, {defaults.get(), run.get()}});
    EndReports& reports = reports_;
    return tasks_.Add(
        pid, programWord + " in DOSBox", std::move(outputRead),
        [programWord, userConfiguration, &reports](TaskEnd& end) {
            if (std::optional<std::string> report =
                    DosRunReport(end, programWord, userConfiguration))
                reports.Add(std::move(*report));
            // DOSBox itself ended well: its end is the DOS program's.
            if (end.signal == 0 && end.exitCode == 0)
                end.exitCode = DosExitCode(end.errorOutput).value_or(0);
        },
        options.followUp);
}

std::string DosBox::RunConfiguration(const FoundProgram& program, const std::string& programWord,
                                     std::string_view tail) const {
    const DosLocation current = drives_.CurrentLocation();
    RequireDosRunFolder(PlaceOf(current));
    std::string command = programWord;
    char programDrive = current.drive;
    if (!program.inCurrentDirectory) {
        const std::optional<DosLocation> where = drives_.FromNative(program.native);
        if (!where || where->drive == 'Z') {
            throw HostError(HostErrorNumber::DeviceUnavailable,
                            "DOS program " + drives_.NameOf(program.native).string() +
                                " is on no drive that DOSBox can see");
        }
        command = RequireDosProgramPath(PlaceOf(*where));
        programDrive = where->drive;
    }
    std::vector<DosBoxMount> mounts;
    for (char letter : drives_.Letters()) {
        try {
            mounts.push_back({letter, drives_.RealRoot(letter).string()});
        } catch (const HostError&) {
            // a drive that is not ready is simply not there for DOS
        }
    }
    return DosRunConfiguration(mounts, PlaceOf(current), programDrive, command, programWord, tail);
}

bool DosBox::CanOpen(std::string_view dosPath) const {
    DosLocation location;
    fs::path root;
    try {
        location = drives_.Resolve(dosPath);
        root = drives_.RealRoot(location.drive);
    } catch (const HostError&) {
        return false;
    }
    return DosCanOpenPlace(PlaceOf(location), root.string());
}

}  // namespace cartivo::host
