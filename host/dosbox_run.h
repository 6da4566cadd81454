// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/host_limits.h"
#include "host/programs.h"

namespace cartivo::host {

// What a DOS run in DOSBox is made of, the same on every host: Cartivo's defaults, the run's
// own configuration (mounts, folder, command and what follows the program's end), what
// DOSBox's output says of the run, and what a DOS program can open. Each host hands DOSBox
// the texts in its own way and reads its output.

// The last bytes of DOSBox's output that a run keeps, as of any program's error output.
inline constexpr std::size_t kDosBoxOutputTailBytes = kErrorTailBytes;

// A place in DOS: its drive and the names of its folders and file.
struct DosPlace {
    char drive = 'C';
    std::vector<std::string> components;

    std::string DosText() const;  // "C:\" at a root, otherwise no trailing backslash
};

// A drive as DOSBox mounts it: its letter and the native folder it shows.
struct DosBoxMount {
    char letter = 'C';
    std::string folder;
};

// What every DOS start gets before the user's own dosbox.conf, with `usersFileNote` (comment
// lines, each begun with "# ") saying where that file is.
std::string DosBoxDefaults(std::string_view usersFileNote);

// Refuses, with the reason, a command line that DOSBox's shell or DOS cannot take as it is.
void RequireDosCommand(const std::string& programWord, std::string_view tail);

// Refuses a folder that a DOS program cannot be started from in DOSBox: Z:, a name longer
// than 8.3, or a path longer than DOSBox starts a program from.
void RequireDosRunFolder(const DosPlace& folder);

// Refuses a program that DOS cannot name by its full path: a long name or a path longer than
// DOS opens. Gives that path.
std::string RequireDosProgramPath(const DosPlace& program);

// The run's own configuration. Every drive of `drives` but Z: (DOSBox's own) is mounted again
// under its letter, whatever the user's [autoexec] did before; a drive whose folder DOSBox
// cannot take is left out, or refused when the run's folder or `programDrive` is on it. The
// run then goes to `folder` and starts `command` (the program word, or the program's full
// DOS path) with the exact tail.
std::string DosRunConfiguration(const std::vector<DosBoxMount>& drives, const DosPlace& folder,
                                char programDrive, const std::string& command,
                                const std::string& programWord, std::string_view tail);

// Whether a DOS program started now could open the place as it is written: on a drive that
// DOSBox mounts (whose folder is `driveFolder`), and every component an 8.3 name.
bool DosCanOpenPlace(const DosPlace& place, std::string_view driveFolder);

// How a host names a signal for a box; empty when it has no name for it.
using SignalNaming = std::string (*)(int signal);

// What a box says about DOSBox's end, when it failed: ended by a signal, with an exit status
// other than 0, or (as DOSBox does for its own fatal errors) with status 0 after an "Exit to
// error" line. The box quotes that line, or else the last line that is not what DOSBox and
// its libraries print on every run. Nothing for a normal end, whatever else it printed.
// `end` holds both of DOSBox's output streams.
std::optional<std::string> DosBoxFailure(const TaskEnd& end, const std::string& programWord,
                                         SignalNaming signalName);

// The exit code of the DOS program as the run's batch logged it on DOSBox's output, when it
// was not 0.
std::optional<int> DosExitCode(std::string_view output);

// What a box says when the run did not go as it should: DOSBox failed, it ended before it
// started the program (the [autoexec] of the user's configuration, the file named when there
// is one, ended it), or the program ended with an exit code other than 0. Nothing for a run that
// went well.
std::optional<std::string> DosRunReport(const TaskEnd& end, const std::string& programWord,
                                        const std::string& userConfiguration,
                                        SignalNaming signalName);

// The launcher process that a run file "dosbox-run-<pid>-<n>.conf" belongs to; nothing for
// any other name.
std::optional<unsigned long> RunFileOwner(std::string_view name);

// The name of a run file of the launcher `pid`, `number` telling its files apart.
std::string RunFileName(unsigned long pid, unsigned long number);

// The path of the configuration file that a line of DOSBox's output says it has read, or
// nothing when the line says no such thing.
std::optional<std::string_view> ConfigurationReadBy(std::string_view line);

}  // namespace cartivo::host
