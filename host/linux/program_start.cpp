// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/linux/program_start.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <system_error>

#include "host/command_line.h"
#include "host/dos_name.h"
#include "host/dos_path.h"
#include "host/host_error.h"
#include "host/linux/drive_map.h"
#include "host/linux/end_reports.h"
#include "host/linux/native_error.h"
#include "host/linux/native_file.h"
#include "host/linux/native_spelling.h"
#include "host/linux/task_table.h"
#include "host/linux/unique_fd.h"

extern char** environ;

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

constexpr std::array<const char*, 3> kDosExtensions = {".COM", ".EXE", ".BAT"};

bool IsRegularFile(const fs::path& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::optional<fs::path> FindInFolder(const fs::path& folder, const std::string& name) {
    const std::optional<std::string> spelling = FindSpelling(folder, name, IsRegularFile);
    return spelling ? std::optional<fs::path>(folder / *spelling) : std::nullopt;
}

std::vector<std::string> CandidateNames(const std::string& name) {
    std::vector<std::string> names = {name};
    if (name.find('.') == std::string::npos) {
        for (const char* extension : kDosExtensions)
            names.push_back(name + extension);
    }
    return names;
}

ProgramKind Classify(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        // What cannot be read cannot be told apart: the reason is said, not a wrong kind.
        ThrowFromErrno(errno != 0 ? errno : EACCES, "Cannot read program", path.string());
    }
    std::array<char, 512> head{};
    file.read(head.data(), head.size());
    const std::size_t size = static_cast<std::size_t>(file.gcount());
    const std::string_view start(head.data(), size);
    const std::string extension = ToUpperAscii(path.extension().string());

    if (start.starts_with("\x7f"
                          "ELF") ||
        start.starts_with("#!")) {
        if (access(path.c_str(), X_OK) != 0) {
            throw HostError(HostErrorNumber::PermissionDenied,
                            "Program " + path.string() + " is not marked as executable");
        }
        return ProgramKind::Native;
    }
    if (start.starts_with("MZ")) {
        if (size >= 0x40) {
            std::uint32_t peOffset = 0;
            std::memcpy(&peOffset, head.data() + 0x3C, sizeof peOffset);
            std::array<char, 4> signature{};
            file.clear();
            file.seekg(peOffset);
            file.read(signature.data(), signature.size());
            if (file.gcount() == 4 &&
                std::string_view(signature.data(), 4) == std::string_view("PE\0\0", 4)) {
                throw HostError(
                    HostErrorNumber::BadFileName,
                    "Program " + path.string() + " is a Windows program, which cannot run here");
            }
        }
        return ProgramKind::Dos;
    }
    if (extension == ".COM" || extension == ".BAT")
        return ProgramKind::Dos;
    throw HostError(HostErrorNumber::BadFileName,
                    "File " + path.string() + " is neither a native program nor a DOS program");
}

std::vector<fs::path> PathFolders() {
    std::vector<fs::path> folders;
    const char* path = std::getenv("PATH");
    std::string_view rest = path ? path : "";
    while (!rest.empty()) {
        const std::size_t colon = rest.find(':');
        const std::string_view entry = rest.substr(0, colon);
        if (!entry.empty())
            folders.emplace_back(entry);
        if (colon == std::string_view::npos)
            break;
        rest.remove_prefix(colon + 1);
    }
    return folders;
}

UniqueFd ErrorCapture(ErrorOutput errors) {
    if (errors != ErrorOutput::Capture)
        return UniqueFd();
    UniqueFd fd(memfd_create("cartivo-task-errors", MFD_CLOEXEC));
    if (!fd.valid())
        ThrowFromErrno(errno, "Cannot capture the output of", "a program");
    return fd;
}

class SpawnActions {
public:
    SpawnActions() { posix_spawn_file_actions_init(&actions_); }
    ~SpawnActions() { posix_spawn_file_actions_destroy(&actions_); }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;
    posix_spawn_file_actions_t* get() { return &actions_; }

private:
    posix_spawn_file_actions_t actions_;
};

// The environment of a started program: ours, with the command line that started it in
// CARTIVO_COMMAND_LINE (as Windows programs read theirs whole), or without that variable, and
// with CARTIVO_PREFIX naming our prefix absolutely, so that a helper sees the same drives
// from any working folder.
std::vector<std::string> ChildEnvironment(std::optional<std::string_view> commandLine,
                                          const fs::path& prefix) {
    static constexpr std::string_view kName = "CARTIVO_COMMAND_LINE=";
    static constexpr std::string_view kPrefix = "CARTIVO_PREFIX=";
    std::vector<std::string> variables;
    for (char** entry = environ; entry && *entry; ++entry) {
        const std::string_view variable(*entry);
        if (!variable.starts_with(kName) && !variable.starts_with(kPrefix))
            variables.emplace_back(variable);
    }
    if (commandLine)
        variables.push_back(std::string(kName) + std::string(*commandLine));
    variables.push_back(std::string(kPrefix) + prefix.string());
    return variables;
}

std::vector<char*> PointersTo(const std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (const std::string& text : texts)
        pointers.push_back(const_cast<char*>(text.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

pid_t Spawn(const fs::path& program, const std::vector<std::string>& arguments,
            const fs::path& workingFolder, const UniqueFd& errorOutput,
            const std::vector<std::string>& environment) {
    SpawnActions actions;
    posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (errorOutput.valid()) {
        posix_spawn_file_actions_adddup2(actions.get(), errorOutput.get(), STDERR_FILENO);
    }
    posix_spawn_file_actions_addchdir_np(actions.get(), workingFolder.c_str());

    std::vector<char*> argv = PointersTo(arguments);
    std::vector<char*> envp = PointersTo(environment);
    pid_t pid = -1;
    const int result =
        posix_spawn(&pid, program.c_str(), actions.get(), nullptr, argv.data(), envp.data());
    if (result != 0)
        ThrowFromErrno(result, "Cannot start program", program.string());
    return pid;
}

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
    while (!text.empty()) {
        const std::size_t end = text.find_first_of("\r\n");
        std::string_view line = text.substr(0, end);
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t'))
            line.remove_suffix(1);
        if (!line.empty())
            lines.push_back(line);
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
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
    for (const fs::directory_entry& entry : FolderEntries(prefix, error)) {
        const std::optional<pid_t> owner = RunFileOwner(entry.path().filename().string());
        if (owner && ProcessIsGone(*owner)) {
            std::error_code ignored;
            fs::remove(entry.path(), ignored);
        }
    }
}

fs::path OwnProgramFolder() {
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    return error ? fs::path() : self.parent_path();
}

std::vector<fs::path> OwnProgramFolders() {
    const fs::path own = OwnProgramFolder();
    if (own.empty())
        return {};
    return {(own / ".." / "libexec" / "cartivo").lexically_normal(), own};
}

ProgramStarter::ProgramStarter(DriveMap& drives, TaskTable& tasks, EndReports& reports,
                               std::vector<fs::path> programFolders)
    : drives_(drives),
      tasks_(tasks),
      reports_(reports),
      programFolders_(std::move(programFolders)) {
    RemoveStaleRunFiles(drives_.prefix());
}

bool ProgramStarter::IsDosProgram(const std::string& programPath) const {
    try {
        return Find(programPath).kind == ProgramKind::Dos;
    } catch (const HostError&) {
        return false;  // no program at all: starting it says why
    }
}

bool ProgramStarter::DosCanOpen(std::string_view dosPath) const {
    DosLocation location;
    fs::path root;
    try {
        location = drives_.Resolve(dosPath);
        root = drives_.DriveRoot(location.drive);
    } catch (const HostError&) {
        return false;
    }
    // Z: is DOSBox's own, and a drive whose folder cannot be mounted is not there for DOS.
    return location.drive != 'Z' && !MountProblem(root) && HasShortNames(location) &&
           location.DosText().size() <= kDosPathLimit;
}

FoundProgram ProgramStarter::Find(const std::string& programWord) const {
    FoundProgram found;
    const bool hasPath = programWord.find_first_of("\\/:") != std::string::npos;
    std::optional<fs::path> match;
    if (hasPath) {
        const DosLocation location = drives_.Resolve(programWord);
        const fs::path folder = location.native.parent_path();
        for (const std::string& name : CandidateNames(location.native.filename().string())) {
            if ((match = FindInFolder(folder, name)))
                break;
        }
    } else {
        const fs::path current = drives_.CurrentLocation().native;
        std::vector<std::pair<fs::path, bool>> folders;
        for (const fs::path& folder : programFolders_)
            folders.emplace_back(folder, false);
        folders.emplace_back(current, true);
        for (const fs::path& folder : PathFolders())
            folders.emplace_back(folder, false);
        for (const auto& [folder, isCurrent] : folders) {
            for (const std::string& name : CandidateNames(programWord)) {
                if ((match = FindInFolder(folder, name)))
                    break;
            }
            if (match) {
                found.inCurrentDirectory = isCurrent;
                break;
            }
        }
    }
    if (!match) {
        throw HostError(HostErrorNumber::FileNotFound, "Program " + programWord + " not found");
    }
    found.native = *match;
    found.kind = Classify(found.native);
    return found;
}

int ProgramStarter::Start(std::string_view commandLine, WindowStyle /*style*/,
                          TaskOptions options) {
    const std::vector<std::string> words = SplitCommandLine(commandLine);
    if (words.empty())
        throw HostError(HostErrorNumber::BadFileName, "Empty command line");
    const FoundProgram program = Find(words.front());
    if (program.kind == ProgramKind::Native)
        return StartNative(program, commandLine, words, options);

    // DOS takes the command tail as it stands, leading blank included.
    return StartDos(program, words.front(), CommandTail(commandLine), options);
}

int ProgramStarter::StartNative(const FoundProgram& program, std::string_view commandLine,
                                const std::vector<std::string>& words, TaskOptions options) {
    UniqueFd errorOutput = ErrorCapture(options.errors);
    const pid_t pid = Spawn(program.native, words, drives_.CurrentLocation().native, errorOutput,
                            ChildEnvironment(commandLine, drives_.prefix()));
    return tasks_.Add(pid, program.native.string(), std::move(errorOutput), nullptr,
                      options.followUp);
}

std::string ProgramStarter::DosBoxConfiguration(const FoundProgram& program,
                                                const std::string& programWord,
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
            throw HostError(
                HostErrorNumber::DeviceUnavailable,
                "DOS program " + program.native.string() + " is on no drive that DOSBox can see");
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
            root = drives_.DriveRoot(letter);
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

int ProgramStarter::StartDos(const FoundProgram& program, const std::string& programWord,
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
    std::optional<fs::path> dosbox;
    for (const fs::path& folder : PathFolders()) {
        if (IsRegularFile(folder / "dosbox") && access((folder / "dosbox").c_str(), X_OK) == 0) {
            dosbox = folder / "dosbox";
            break;
        }
    }
    if (!dosbox) {
        throw HostError(
            HostErrorNumber::FileNotFound,
            "DOSBox is not installed (no dosbox on PATH); it is needed to run " + programWord);
    }

    const std::string configuration = DosBoxConfiguration(program, programWord, tail);
    // Both files of the run go when it ends, and with the stale ones if the launcher goes first.
    std::vector<fs::path> runFiles;
    const auto removeRunFiles = [&runFiles] {
        for (const fs::path& file : runFiles)
            ::unlink(file.c_str());
    };
    try {
        runFiles.push_back(WriteNewRunFile(drives_.prefix(), configurationCount_, kDosBoxDefaults));
        runFiles.push_back(WriteNewRunFile(drives_.prefix(), configurationCount_, configuration));
    } catch (...) {
        removeRunFiles();
        throw;
    }
    // Settings are read in this order, a later one winning: ours, the user's, the run's, whose
    // [autoexec] then comes last.
    std::vector<std::string> arguments = {"dosbox", "-conf", runFiles[0].string()};
    const fs::path userConfiguration = drives_.prefix() / "dosbox.conf";
    if (IsRegularFile(userConfiguration)) {
        arguments.insert(arguments.end(), {"-conf", userConfiguration.string()});
    }
    arguments.insert(arguments.end(), {"-conf", runFiles[1].string()});

    // DOSBox's standard error is always read, for the box that a failure gets; a pipe keeps
    // only its tail, since what DOSBox writes there has no bound.
    int pipeEnds[2] = {-1, -1};
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) {
        const int error = errno;
        removeRunFiles();
        ThrowFromErrno(error, "Cannot read the errors of", "DOSBox");
    }
    UniqueFd errorRead(pipeEnds[0]);
    const UniqueFd errorWrite(pipeEnds[1]);
    pid_t pid = -1;
    try {
        pid = Spawn(*dosbox, arguments, drives_.CurrentLocation().native, errorWrite,
                    ChildEnvironment(std::nullopt, drives_.prefix()));
    } catch (...) {
        removeRunFiles();
        throw;
    }
    EndReports& reports = reports_;
    return tasks_.Add(
        pid, programWord + " in DOSBox", std::move(errorRead),
        [runFiles, programWord, &reports](const TaskEnd& end) {
            for (const fs::path& file : runFiles)
                ::unlink(file.c_str());
            if (std::optional<std::string> failure = DosBoxFailure(end, programWord))
                reports.Add(std::move(*failure));
        },
        options.followUp);
}

}  // namespace cartivo::host
