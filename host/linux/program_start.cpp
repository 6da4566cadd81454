// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/linux/program_start.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <system_error>

#include "host/ascii_case.h"
#include "host/command_line.h"
#include "host/dos_path.h"
#include "host/host_error.h"
#include "host/host_limits.h"
#include "host/linux/drive_map.h"
#include "host/linux/native_error.h"
#include "host/linux/native_file.h"
#include "host/linux/native_spelling.h"
#include "host/linux/task_table.h"
#include "host/posix/spawn_arguments.h"
#include "host/posix/unique_fd.h"
#include "host/text_lines.h"
#include "host/unpack_staging.h"

// Turns a DOS command line into a running process. The first word is matched to a native file,
// whose leading bytes or extension decide whether it is spawned directly or passed to DOSBox. The
// drive map supplies the current folder for both the search and a native child's working folder,
// and the task table takes over the pid and error output once that child exists. A lookup that
// fails throws before anything is spawned.
extern char** environ;

namespace fs = std::filesystem;

namespace cartivo::host {

namespace {

// The filter holds for the exact spelling too. The result carries the spelling on disk: a search
// for TOOL can give the path of tool.
std::optional<fs::path> FindInFolder(const fs::path& folder, const std::string& name) {
    const std::optional<std::string> spelling = FindSpelling(folder, name, IsRegularFile);
    return spelling ? std::optional<fs::path>(folder / *spelling) : std::nullopt;
}

// The name as typed goes first, so it wins over its extended forms in the same folder. A dot
// anywhere stops the extending: GAME.V2 is tried only as written.
std::vector<std::string> CandidateNames(const std::string& name) {
    std::vector<std::string> names = {name};
    if (name.find('.') == std::string::npos) {
        for (const char* extension : kDosProgramExtensions)
            names.push_back(name + extension);
    }
    return names;
}

// Contents go before the name: a file called RUN.BAT that begins with #! is native, and the
// extension counts only when no known signature is found.
ProgramKind Classify(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        // What cannot be read cannot be told apart: the reason is said, not a wrong kind.
        ThrowFromErrno(errno != 0 ? errno : EACCES, "Cannot read program", path.string());
    }
    std::array<char, 512> head{};
    file.read(head.data(), head.size());
    // A file shorter than the buffer makes the read fail but still delivers its bytes, so the
    // count, not the stream state, gives the usable length.
    const std::size_t size = static_cast<std::size_t>(file.gcount());
    const std::string_view start(head.data(), size);
    const std::string extension = ToUpperAscii(path.extension().string());

    // The literal is split because the E would otherwise be read as another hex digit of the
    // escape.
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
        // The offset fills bytes 0x3C to 0x3F, so at least 0x40 bytes must be there. Bytes 80 00
        // 00 00 give 0x80 on a little-endian machine, and the signature is then read at position
        // 128.
        if (size >= 0x40) {
            std::uint32_t peOffset = 0;
            std::memcpy(&peOffset, head.data() + 0x3C, sizeof peOffset);
            std::array<char, 4> signature{};
            // A file under 512 bytes has left the stream failed, and seekg would do nothing until
            // that is cleared.
            file.clear();
            file.seekg(peOffset);
            file.read(signature.data(), signature.size());
            // An offset past the end yields fewer than four bytes, which leaves the file a DOS
            // program. The explicit length keeps the two zero bytes in the comparison.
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

UniqueFd ErrorCapture(ErrorOutput errors) {
    if (errors != ErrorOutput::Capture)
        return UniqueFd();
    // TaskTable reads this from its start once the child has ended, so nothing has to drain it
    // meanwhile. Spawn's duplicate onto standard error lacks the close-on-exec flag.
    UniqueFd fd(memfd_create("cartivo-task-errors", MFD_CLOEXEC));
    if (!fd.valid())
        ThrowFromErrno(errno, "Cannot capture the output of", "a program");
    return fd;
}

}  // namespace

std::vector<fs::path> PathFolders() {
    std::vector<fs::path> folders;
    const char* path = std::getenv("PATH");
    for (const std::string_view entry : SplitNonEmpty(path ? path : "", ":"))
        folders.emplace_back(entry);
    return folders;
}

std::vector<std::string> ChildEnvironment(std::optional<std::string_view> commandLine,
                                          const fs::path& prefix) {
    static constexpr std::string_view kName = "CARTIVO_COMMAND_LINE=";
    static constexpr std::string_view kPrefix = "CARTIVO_PREFIX=";
    std::vector<std::string> variables;
    const std::string startIn = std::string(kStartInDriveC) + "=";
    for (char** entry = environ; entry && *entry; ++entry) {
        const std::string_view variable(*entry);
        // Where this launcher started is its own business, not a helper's.
        if (!variable.starts_with(kName) && !variable.starts_with(kPrefix) &&
            !variable.starts_with(startIn))
            variables.emplace_back(variable);
    }
    if (commandLine)
        variables.push_back(std::string(kName) + std::string(*commandLine));
    variables.push_back(std::string(kPrefix) + prefix.string());
    return variables;
}

// The child performs the file actions in the order they are added here, before the program is
// executed. The folder change is among them, so a relative program path would be looked up from
// workingFolder, not from ours.
pid_t Spawn(const fs::path& program, const std::vector<std::string>& arguments,
            const fs::path& workingFolder, const UniqueFd& errorOutput,
            const std::vector<std::string>& environment, const ChildDescriptors& more) {
    SpawnActions actions;
    posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (errorOutput.valid()) {
        posix_spawn_file_actions_adddup2(actions.get(), errorOutput.get(), STDERR_FILENO);
        if (more.outputToErrorToo)
            posix_spawn_file_actions_adddup2(actions.get(), errorOutput.get(), STDOUT_FILENO);
    }
    // A descriptor duplicated onto itself loses its close-on-exec flag in the child alone, so
    // no other program started meanwhile inherits it.
    for (const int fd : more.kept)
        posix_spawn_file_actions_adddup2(actions.get(), fd, fd);
    posix_spawn_file_actions_addchdir_np(actions.get(), workingFolder.c_str());

    std::vector<char*> argv = PointersTo(arguments);
    std::vector<char*> envp = PointersTo(environment);
    const SpawnAttributes attributes;
    pid_t pid = -1;
    const int result = posix_spawn(&pid, program.c_str(), actions.get(), attributes.get(),
                                   argv.data(), envp.data());
    if (result != 0)
        ThrowFromErrno(result, "Cannot start program", program.string());
    return pid;
}

// An empty path means that the link could not be read; OwnProgramFolders then gives no folders at
// all.
fs::path OwnProgramFolder() {
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    return error ? fs::path() : self.parent_path();
}

std::vector<fs::path> OwnProgramFolders() {
    const fs::path own = OwnProgramFolder();
    if (own.empty())
        return {};
    // From /usr/bin this makes /usr/libexec/cartivo. The .. is removed in the text alone, so
    // neither folder has to exist.
    return {(own / ".." / "libexec" / "cartivo").lexically_normal(), own};
}

ProgramStarter::ProgramStarter(DriveMap& drives, TaskTable& tasks, EndReports& reports,
                               std::vector<fs::path> programFolders)
    : drives_(drives),
      tasks_(tasks),
      reports_(reports),
      programFolders_(std::move(programFolders)),
      dosbox_(drives, tasks, reports) {}

bool ProgramStarter::IsDosProgram(const std::string& programPath) const {
    try {
        return Find(programPath).kind == ProgramKind::Dos;
    } catch (const HostError&) {
        return false;  // no program at all: starting it says why
    }
}

bool ProgramStarter::DosCanOpen(std::string_view dosPath) const {
    return dosbox_.CanOpen(dosPath);
}

FoundProgram ProgramStarter::Find(const std::string& programWord) const {
    FoundProgram found;
    // The colon counts too, so C:TOOL is resolved on its drive and never searched for along PATH.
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
        // Our own unpacker wins over one the user happens to have; any other program, the
        // emulator above all, is the one in the folder the user chose.
        const std::string stem = programWord.substr(0, programWord.find('.'));
        if (EqualsIgnoringCase(stem, kUnpackerName)) {
            for (const fs::path& folder : programFolders_)
                folders.emplace_back(folder, false);
        }
        // Ahead of PATH, so a program in a folder that is both current and listed there is marked
        // as found in the current one.
        folders.emplace_back(current, true);
        for (const fs::path& folder : PathFolders())
            folders.emplace_back(folder, false);
        // Every candidate name is tried in one folder before the next: a match by extension in an
        // early folder beats the exact name in a later one.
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
    // The first match is final: when it turns out not to be runnable this throws, and later
    // folders are not tried.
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
    return dosbox_.Start(program, words.front(), CommandTail(commandLine), options);
}

int ProgramStarter::StartNative(const FoundProgram& program, std::string_view commandLine,
                                const std::vector<std::string>& words, TaskOptions options) {
    UniqueFd errorOutput = ErrorCapture(options.errors);
    // A script's interpreter opens the program again by its name, which the descriptor that
    // this process reaches the prefix by means nothing to. The working folder is entered
    // before the program runs, so it is entered through that descriptor.
    const fs::path named = drives_.NameOf(program.native);
    // The child gets the line twice: split in its arguments, with the first word as typed, and
    // whole in CARTIVO_COMMAND_LINE.
    const pid_t pid = Spawn(named, words, drives_.CurrentLocation().native, errorOutput,
                            ChildEnvironment(commandLine, drives_.prefix()));
    // Add takes ownership of the capture, which Spawn only borrowed. Should watching fail, Add
    // kills and reaps the child itself, so no clean-up is needed here.
    return tasks_.Add(pid, named.string(), std::move(errorOutput), nullptr, options.followUp);
}

}  // namespace cartivo::host
