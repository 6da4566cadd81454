// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/linux/dosbox.h"

#include <fcntl.h>
#include <signal.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <utility>

#include "host/command_line.h"
#include "host/dos_name.h"
#include "host/dos_path.h"
#include "host/host_error.h"
#include "host/linux/drive_map.h"
#include "host/linux/end_reports.h"
#include "host/linux/native_error.h"
#include "host/linux/native_file.h"
#include "host/linux/program_start.h"
#include "host/linux/task_table.h"
#include "host/linux/unique_fd.h"
#include "host/text_lines.h"

namespace fs = std::filesystem;

namespace cartivo::host {

namespace {

// DOS passes the program at most this many bytes of command tail, and cuts the rest silently.
constexpr std::size_t kDosTailLimit = 126;

// The longest full path, drive and backslashes included, that a DOS program in DOSBox 0.74
// opens: found by trying, 80 characters open, 82 never do (81 only when given whole).
constexpr std::size_t kDosPathLimit = 80;
// The longest current folder, "C:\" included, from which DOSBox 0.74 starts a program: 70
// characters do, 71 never (DOSBox ends without starting it, and says nothing).
constexpr std::size_t kDosFolderLimit = 70;
// DOSBox 0.74 ends with "buffer overflow detected" on a mount of a folder whose native path
// is longer than this many bytes: found by trying, 238 mounts, 239 aborts.
constexpr std::size_t kDosBoxMountLimit = 238;

// Why a folder cannot be written into a quoted mount line, or DOSBox cannot take its mount,
// or nothing when it can.
std::optional<std::string> MountProblem(const fs::path& folder) {
    const std::string text = folder.string();
    if (text.size() > kDosBoxMountLimit) {
        return "is " + std::to_string(text.size()) + " bytes long, and DOSBox mounts at most " +
               std::to_string(kDosBoxMountLimit);
    }
    if (text.find('"') != std::string::npos)
        return std::string("holds a \", which would end the quoted folder name");
    const auto control = std::find_if(text.begin(), text.end(), IsControlCharacter);
    if (control != text.end())
        return "holds the control character " + VisibleText(std::string_view(&*control, 1));
    return std::nullopt;
}

std::string DoublePercents(std::string_view text) {
    std::string result;
    for (char c : text) {
        result += c;
        if (c == '%')
            result += '%';
    }
    return result;
}

// DOS programs see only 8.3 names; DOSBox would show a longer folder under a made-up alias.
void RequireShortNames(const DosLocation& location) {
    for (const std::string& component : location.components) {
        if (IsShortName(component))
            continue;
        // A short name with a letter beyond ASCII is not too long: DOS names are ASCII.
        const bool ascii = std::all_of(component.begin(), component.end(),
                                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        const std::string where = VisibleText(location.DosText());
        const std::string name = VisibleText(component);
        throw HostError(HostErrorNumber::BadFileName,
                        ascii ? "DOS programs see only short 8.3 names, and " + where +
                                    " holds the longer name \"" + name + "\""
                              : "DOS names are ASCII, and " + where + " holds the name \"" + name +
                                    "\", which is not");
    }
}

// An 8.3 name that DOS takes for a file, not a device (NUL.BIN is the device NUL).
bool HasShortNames(const DosLocation& location) {
    return std::all_of(location.components.begin(), location.components.end(),
                       [](const std::string& component) {
                           return IsShortName(component) && !IsDosDeviceName(component);
                       });
}

void RequireDosPathLength(const std::string& path, std::size_t limit, const std::string& what) {
    if (path.size() > limit) {
        throw HostError(HostErrorNumber::BadFileName,
                        what + " " + VisibleText(path) + " is " + std::to_string(path.size()) +
                            " characters long, and DOS takes at most " + std::to_string(limit));
    }
}

// What every DOS start gets before the user's own dosbox.conf: the emulator needs the
// host's full speed, which DOSBox's default of 3,000 cycles is far from.
constexpr std::string_view kDosBoxDefaults =
    "# Cartivo's defaults for one DOS start. Settings of your own go into dosbox.conf in\n"
    "# this folder: it is read after this file, so its settings win.\n"
    "[cpu]\n"
    "core=dynamic\n"
    "cycles=max\n";

constexpr std::string_view kRunFilePrefix = "dosbox-run-";
constexpr std::string_view kRunFileSuffix = ".conf";

// The launcher process a run file "dosbox-run-<pid>-<n>.conf" belongs to.
std::optional<pid_t> RunFileOwner(std::string_view name) {
    if (!name.starts_with(kRunFilePrefix) || !name.ends_with(kRunFileSuffix))
        return std::nullopt;
    name.remove_prefix(kRunFilePrefix.size());
    name.remove_suffix(kRunFileSuffix.size());
    const std::size_t dash = name.find('-');
    const std::string_view pid = name.substr(0, dash);
    const std::string_view count =
        dash == std::string_view::npos ? std::string_view() : name.substr(dash + 1);
    const auto digits = [](std::string_view text) {
        return !text.empty() && text.size() < 10 &&
               std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if (!digits(pid) || !digits(count))
        return std::nullopt;
    return static_cast<pid_t>(std::stol(std::string(pid)));
}

bool ProcessIsGone(pid_t pid) {
    return pid <= 0 || (::kill(pid, 0) != 0 && errno == ESRCH);
}

// Writes a new run file under a name no entry has, never through one: a link planted at a
// run file's name would lead the writing to its target. Returns the file written.
fs::path WriteNewRunFile(const fs::path& prefix, int& count, std::string_view text) {
    constexpr int kNameTries = 1000;
    for (int attempt = 0; attempt < kNameTries; ++attempt) {
        const fs::path file =
            prefix / (std::string(kRunFilePrefix) + std::to_string(getpid()) + "-" +
                      std::to_string(++count) + std::string(kRunFileSuffix));
        UniqueFd fd(
            ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
        if (!fd.valid() && errno == EEXIST)
            continue;
        if (!fd.valid())
            ThrowFromErrno(errno, "Cannot write the DOSBox configuration", file.string());
        int error = WriteAll(fd.get(), text);
        if (::close(fd.Release()) != 0 && !error)
            error = errno;
        if (error) {
            ::unlink(file.c_str());
            ThrowFromErrno(error, "Cannot write the DOSBox configuration", file.string());
        }
        return file;
    }
    throw HostError(HostErrorNumber::PathFileAccessError,
                    "Cannot write the DOSBox configuration in " + prefix.string() +
                        ": every name tried is taken");
}

// The lines of a text that hold more than blanks, without their trailing blanks.
std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    for (std::string_view line : SplitNonEmpty(text, "\r\n")) {
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t'))
            line.remove_suffix(1);
        if (!line.empty())
            lines.push_back(line);
    }
    return lines;
}

}  // namespace

std::optional<std::string> DosBoxFailure(const TaskEnd& end, const std::string& programWord) {
    const std::vector<std::string_view> lines = Lines(end.errorOutput);
    std::string how;
    std::string_view errorLine;
    if (end.signal != 0) {
        // sigdescr_np, unlike strsignal, may be called from the watcher's thread.
        const char* name = ::sigdescr_np(end.signal);
        how = "it was ended by signal " + std::to_string(end.signal) +
              (name ? " (" + std::string(name) + ")" : std::string());
    } else if (end.exitCode != 0) {
        how = "it ended with exit status " + std::to_string(end.exitCode);
    } else {
        // DOSBox ends on its own fatal errors with status 0, after saying so on this line.
        const auto fatal = std::find_if(lines.rbegin(), lines.rend(), [](std::string_view line) {
            return line.starts_with("Exit to error");
        });
        if (fatal == lines.rend())
            return std::nullopt;
        how = "it stopped on an error (exit status 0)";
        errorLine = *fatal;
    }
    if (errorLine.empty() && !lines.empty())
        errorLine = lines.back();
    std::string text = "DOSBox failed while running " + VisibleText(programWord) + ": " + how + ".";
    text += errorLine.empty() ? std::string("\rIt wrote no error message.")
                              : "\rIts last error line: " + VisibleText(errorLine);
    return text;
}

void RemoveStaleRunFiles(const fs::path& prefix) {
    std::error_code error;
    for (const FolderEntry& entry : FolderEntries(prefix, error)) {
        const std::optional<pid_t> owner = RunFileOwner(entry.name);
        if (owner && ProcessIsGone(*owner)) {
            std::error_code ignored;
            fs::remove(prefix / entry.name, ignored);
        }
    }
}

// The two run files of one start; removed when DOSBox does not start after all.
struct DosBox::RunFiles {
    RunFiles() = default;
    RunFiles(RunFiles&& other) noexcept : files(std::exchange(other.files, {})) {}
    RunFiles& operator=(RunFiles&&) = delete;
    ~RunFiles() {
        for (const fs::path& file : files)
            ::unlink(file.c_str());
    }
    // DOSBox's end removes them from now on.
    std::vector<fs::path> Release() { return std::exchange(files, {}); }

    std::vector<fs::path> files;  // Cartivo's defaults, then the run's own
};

DosBox::DosBox(DriveMap& drives, TaskTable& tasks, EndReports& reports)
    : drives_(drives), tasks_(tasks), reports_(reports) {
    RemoveStaleRunFiles(drives_.prefix());
}

fs::path FindDosBox(const std::string& programWord) {
    for (const fs::path& folder : PathFolders()) {
        const fs::path dosbox = folder / "dosbox";
        if (IsRegularFile(dosbox) && ::access(dosbox.c_str(), X_OK) == 0)
            return dosbox;
    }
    throw HostError(
        HostErrorNumber::FileNotFound,
        "DOSBox is not installed (no dosbox on PATH); it is needed to run " + programWord);
}

int DosBox::Start(const FoundProgram& program, const std::string& programWord,
                  std::string_view tail, TaskOptions options) {
    const std::string whole = programWord + std::string(tail);
    if (const std::optional<std::string> problem = DosCommandProblem(whole)) {
        throw HostError(HostErrorNumber::BadFileName,
                        "DOS program " + VisibleText(programWord) +
                            " cannot be started with the command line \"" + VisibleText(whole) +
                            "\": " + *problem);
    }
    if (tail.size() > kDosTailLimit) {
        throw HostError(HostErrorNumber::BadFileName, "The command line of DOS program " +
                                                          programWord + " is " +
                                                          std::to_string(tail.size()) +
                                                          " bytes long after the name; DOS "
                                                          "takes at most 126");
    }
    const fs::path dosbox = FindDosBox(programWord);
    return Launch(dosbox, WriteRunFiles(program, programWord, tail), programWord, options);
}

DosBox::RunFiles DosBox::WriteRunFiles(const FoundProgram& program, const std::string& programWord,
                                       std::string_view tail) {
    const std::string configuration = RunConfiguration(program, programWord, tail);
    RunFiles runFiles;
    runFiles.files.push_back(WriteNewRunFile(drives_.prefix(), runFileCount_, kDosBoxDefaults));
    runFiles.files.push_back(WriteNewRunFile(drives_.prefix(), runFileCount_, configuration));
    return runFiles;
}

int DosBox::Launch(const fs::path& dosbox, RunFiles runFiles, const std::string& programWord,
                   TaskOptions options) {
    // Settings are read in this order, a later one winning: ours, the user's, the run's, whose
    // [autoexec] then comes last.
    std::vector<std::string> arguments = {"dosbox", "-conf", runFiles.files[0].string()};
    const fs::path userConfiguration = drives_.prefix() / "dosbox.conf";
    if (IsRegularFile(userConfiguration))
        arguments.insert(arguments.end(), {"-conf", userConfiguration.string()});
    arguments.insert(arguments.end(), {"-conf", runFiles.files[1].string()});

    // DOSBox's standard error is always read, for the box that a failure gets; a pipe keeps
    // only its tail, since what DOSBox writes there has no bound.
    int pipeEnds[2] = {-1, -1};
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0)
        ThrowFromErrno(errno, "Cannot read the errors of", "DOSBox");
    UniqueFd errorRead(pipeEnds[0]);
    const UniqueFd errorWrite(pipeEnds[1]);
    const pid_t pid = Spawn(dosbox, arguments, drives_.CurrentLocation().native, errorWrite,
                            ChildEnvironment(std::nullopt, drives_.prefix()));
    EndReports& reports = reports_;
    return tasks_.Add(
        pid, programWord + " in DOSBox", std::move(errorRead),
        [files = runFiles.Release(), programWord, &reports](const TaskEnd& end) {
            for (const fs::path& file : files)
                ::unlink(file.c_str());
            if (std::optional<std::string> failure = DosBoxFailure(end, programWord))
                reports.Add(std::move(*failure));
        },
        options.followUp);
}

std::string DosBox::RunConfiguration(const FoundProgram& program, const std::string& programWord,
                                     std::string_view tail) const {
    const DosLocation current = drives_.CurrentLocation();
    if (current.drive == 'Z') {
        throw HostError(HostErrorNumber::DeviceUnavailable,
                        "Drive Z: belongs to DOSBox; DOS programs cannot run from it");
    }
    RequireShortNames(current);
    RequireDosPathLength(current.DosText(), kDosFolderLimit, "The DOS folder");
    std::string command = programWord;
    char programDrive = current.drive;
    if (!program.inCurrentDirectory) {
        const std::optional<DosLocation> where = drives_.FromNative(program.native);
        if (!where || where->drive == 'Z') {
            throw HostError(HostErrorNumber::DeviceUnavailable,
                            "DOS program " + drives_.NameOf(program.native).string() +
                                " is on no drive that DOSBox can see");
        }
        RequireShortNames(*where);
        command = where->DosText();
        RequireDosPathLength(command, kDosPathLimit, "The DOS program");
        programDrive = where->drive;
    }

    std::string text = "[autoexec]\n@echo off\n";
    for (char letter : drives_.Letters()) {
        if (letter == 'Z')
            continue;
        fs::path root;
        try {
            root = drives_.RealRoot(letter);
        } catch (const HostError&) {
            continue;  // a drive that is not ready is simply not there for DOS
        }
        // A folder that cannot be quoted is left out rather than let it reach DOSBox's shell;
        // DOS misses that drive only when it needs it.
        if (const std::optional<std::string> problem = MountProblem(root)) {
            if (letter == current.drive || letter == programDrive) {
                throw HostError(HostErrorNumber::BadFileName,
                                "Drive " + std::string(1, letter) +
                                    ": cannot be given to DOSBox: its folder " +
                                    VisibleText(root.string()) + " " + *problem);
            }
            continue;
        }
        text += "mount " + std::string(1, letter) + " \"" + DoublePercents(root.string()) + "\"\n";
    }
    std::string directory = current.DosText().substr(2);
    text += std::string(1, current.drive) + ":\n";
    text += "cd " + DoublePercents(directory) + "\n";
    // Without call, a .BAT would end DOSBox's own batch here and never reach the exit.
    text += "call " + DoublePercents(command) + DoublePercents(tail) + "\n";
    text += "exit\n";
    return text;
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
    // Z: is DOSBox's own, and a drive whose folder cannot be mounted is not there for DOS.
    return location.drive != 'Z' && !MountProblem(root) && HasShortNames(location) &&
           location.DosText().size() <= kDosPathLimit;
}

}  // namespace cartivo::host
