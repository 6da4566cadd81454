// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/dosbox_run.h"

#include <algorithm>

#include "host/command_line.h"
#include "host/dos_name.h"
#include "host/host_error.h"
#include "host/host_limits.h"
#include "host/text_lines.h"

namespace cartivo::host {

namespace {

// DOS passes the program at most this many bytes of command tail, and cuts the rest silently.
constexpr std::size_t kDosTailLimit = 126;

// The longest current folder, "C:\" included, from which DOSBox 0.74 starts a program: 70
// characters do, 71 never (DOSBox ends without starting it, and says nothing).
constexpr std::size_t kDosFolderLimit = 70;
// DOSBox 0.74 ends with "buffer overflow detected" on a mount of a folder whose native path
// is longer than this many bytes: found by trying, 238 mounts, 239 aborts.
constexpr std::size_t kDosBoxMountLimit = 238;

// Why a folder cannot be written into a quoted mount line, or DOSBox cannot take its mount,
// or nothing when it can.
std::optional<std::string> MountProblem(std::string_view folder) {
    if (folder.size() > kDosBoxMountLimit) {
        return "is " + std::to_string(folder.size()) + " bytes long, and DOSBox mounts at most " +
               std::to_string(kDosBoxMountLimit);
    }
    if (folder.find('"') != std::string_view::npos)
        return std::string("holds a \", which would end the quoted folder name");
    const auto control = std::find_if(folder.begin(), folder.end(), IsControlCharacter);
    if (control != folder.end())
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
void RequireShortNames(const DosPlace& place) {
    for (const std::string& component : place.components) {
        if (IsShortName(component))
            continue;
        // A short name with a letter beyond ASCII is not too long: DOS names are ASCII.
        const bool ascii = std::all_of(component.begin(), component.end(),
                                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        const std::string where = VisibleText(place.DosText());
        const std::string name = VisibleText(component);
        throw HostError(HostErrorNumber::BadFileName,
                        ascii ? "DOS programs see only short 8.3 names, and " + where +
                                    " holds the longer name \"" + name + "\""
                              : "DOS names are ASCII, and " + where + " holds the name \"" + name +
                                    "\", which is not");
    }
}

// An 8.3 name that DOS takes for a file, not a device (NUL.BIN is the device NUL).
bool HasShortNames(const DosPlace& place) {
    return std::all_of(place.components.begin(), place.components.end(),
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

// What every DOS start gets before the user's own dosbox.conf. The emulator needs the host's
// full speed, which DOSBox's default of 3,000 cycles is far from. "max" paces itself to keep
// the DOS clock true on any host and under any load; at 105 %, the most DOSBox 0.74 takes,
// it aims at 94.5 % of the host instead of 90 %, and runs a few percent faster. A fixed
// value runs faster still only below what the host keeps up with at that moment, for that
// program: a little beyond, the DOS clock falls behind, and an emulator that paces itself by
// it runs slow. No MIDI device: looking for one prints ALSA's warnings on every run without
// sound hardware. The screen is cleared before anything of the user's or of the run's own
// runs, so DOSBox's banner never shows.
constexpr std::string_view kDosBoxSettings =
    "[cpu]\n"
    "core=dynamic\n"
    "cycles=max 105%\n"
    "[midi]\n"
    "mididevice=none\n"
    "[autoexec]\n"
    "@echo off\n"
    "cls\n";

// DOSBox 0.74 ends with status 0 whatever the DOS program's exit code was, but logs each
// redirection of its shell on its standard output. A redirection to a file on DOSBox's own
// drive Z:, which takes no files, writes nothing anywhere: the run's batch says through it how
// far it got and what the program's exit code was, and nothing is left to remove.
constexpr std::string_view kRedirectionLog = "SHELL:Redirect output to ";
constexpr std::string_view kStartMark = "Z:\\CARTIVO\\START";
constexpr std::string_view kExitMark = "Z:\\CARTIVO\\EXIT.";
// The exit code in decimal, as the lines of ExitCodeDigits leave it.
constexpr std::string_view kExitCodeText = "%CVH%%CVT%%CVU%";

// Batch lines that leave the exit code of the program just ended, 1 to 255, in decimal in
// kExitCodeText. DOSBox's batches have no arithmetic, only "if errorlevel N" (the code is at
// least N), and take N modulo 256: no test asks for more than 255.
std::string ExitCodeDigits() {
    std::string lines =
        "set CVH=\nset CVT=\nset CVU=0\n"
        "if errorlevel 100 set CVH=1\nif errorlevel 100 set CVT=0\n"
        "if errorlevel 200 set CVH=2\n";
    for (int digit = 1; digit <= 9; ++digit) {
        // From 200 up the tens stop at 5: a test of 260 or more would wrap round.
        lines += std::string(digit >= 6 ? "if not errorlevel 200 " : "") + "if errorlevel %CVH%" +
                 std::to_string(digit) + "0 set CVT=" + std::to_string(digit) + "\n";
    }
    for (int digit = 1; digit <= 9; ++digit) {
        // From 250 up the units stop at 5, for the same reason.
        lines += std::string(digit >= 6 ? "if not errorlevel 250 " : "") +
                 "if errorlevel %CVH%%CVT%" + std::to_string(digit) +
                 " set CVU=" + std::to_string(digit) + "\n";
    }
    return lines;
}

// Lines that DOSBox, or a library it loads, prints on runs that go well: never the line that
// a box quotes.
bool IsKnownNoise(std::string_view line) {
    constexpr std::string_view kNoise[] = {
        "ALSA lib ",
        "ALSA:",
        "MIXER:Can't open audio",
        "MIXER:Got different values from SDL",
        "MIDI:Opened device:",
        "CONFIG:",
        "SHELL:Redirect ",
        "DOSBox version ",
        "Copyright 2002-",
        "Your fullscreen resolution can NOT be determined",
        "Please edit the configuration file if this value is wrong",
    };
    return line == "---" ||
           std::any_of(std::begin(kNoise), std::end(kNoise),
                       [&](std::string_view noise) { return line.starts_with(noise); });
}

constexpr std::string_view kRunFilePrefix = "dosbox-run-";
constexpr std::string_view kRunFileSuffix = ".conf";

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

bool HasLine(const std::vector<std::string_view>& lines, std::string_view wanted) {
    return std::find(lines.begin(), lines.end(), wanted) != lines.end();
}

bool AllDigits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::string DosPlace::DosText() const {
    std::string text{drive, ':'};
    if (components.empty())
        return text + "\\";
    for (const std::string& name : components)
        text += "\\" + name;
    return text;
}

std::string DosBoxDefaults(std::string_view usersFileNote) {
    return "# Cartivo's defaults for one DOS start. " + std::string(usersFileNote) +
           std::string(kDosBoxSettings);
}

void RequireDosCommand(const std::string& programWord, std::string_view tail) {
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
}

void RequireDosRunFolder(const DosPlace& folder) {
    if (folder.drive == 'Z') {
        throw HostError(HostErrorNumber::DeviceUnavailable,
                        "Drive Z: belongs to DOSBox; DOS programs cannot run from it");
    }
    RequireShortNames(folder);
    RequireDosPathLength(folder.DosText(), kDosFolderLimit, "The DOS folder");
}

std::string RequireDosProgramPath(const DosPlace& program) {
    RequireShortNames(program);
    std::string path = program.DosText();
    RequireDosPathLength(path, kDosPathLimit, "The DOS program");
    return path;
}

std::string DosRunConfiguration(const std::vector<DosBoxMount>& drives, const DosPlace& folder,
                                char programDrive, const std::string& command,
                                const std::string& programWord, std::string_view tail) {
    // The user's [autoexec] has run by now, and may have taken any letter, drive or folder:
    // each of ours is mounted again, quietly, and the run goes to its own folder.
    std::string text = "[autoexec]\n@echo off\n";
    for (const DosBoxMount& mount : drives) {
        if (mount.letter == 'Z')
            continue;
        // A folder that cannot be quoted is left out rather than let it reach DOSBox's shell;
        // DOS misses that drive only when it needs it.
        if (const std::optional<std::string> problem = MountProblem(mount.folder)) {
            if (mount.letter == folder.drive || mount.letter == programDrive) {
                throw HostError(HostErrorNumber::BadFileName,
                                "Drive " + std::string(1, mount.letter) +
                                    ": cannot be given to DOSBox: its folder " +
                                    VisibleText(mount.folder) + " " + *problem);
            }
            continue;
        }
        const std::string drive(1, mount.letter);
        text += "mount -u " + drive + " > nul\n";
        text += "mount " + drive + " \"" + DoublePercents(mount.folder) + "\" > nul\n";
    }
    const std::string directory = folder.DosText().substr(2);
    text += std::string(1, folder.drive) + ":\n";
    text += "cd " + DoublePercents(directory) + "\n";
    text += "rem > " + std::string(kStartMark) + "\n";
    // Without call, a .BAT would end DOSBox's own batch here and never reach what follows.
    text += "call " + DoublePercents(command) + DoublePercents(tail) + "\n";
    text += "if not errorlevel 1 exit\n";
    // Any other end leaves the program's last screen for the player to read.
    text += ExitCodeDigits();
    text += "rem > " + std::string(kExitMark) + std::string(kExitCodeText) + "\n";
    text += "echo " + DoublePercents(programWord) + " ended with exit code " +
            std::string(kExitCodeText) + ". A key closes DOSBox.\n";
    text += "pause > nul\n";
    text += "exit\n";
    return text;
}

bool DosCanOpenPlace(const DosPlace& place, std::string_view driveFolder) {
    // Z: is DOSBox's own, and a drive whose folder cannot be mounted is not there for DOS.
    return place.drive != 'Z' && !MountProblem(driveFolder) && HasShortNames(place) &&
           place.DosText().size() <= kDosPathLimit;
}

std::optional<std::string> DosBoxFailure(const TaskEnd& end, const std::string& programWord,
                                         SignalNaming signalName) {
    const std::vector<std::string_view> lines = Lines(end.errorOutput);
    // DOSBox's own fatal error says most, whatever the end; otherwise the last line that is
    // not what every run prints.
    const auto fatal = std::find_if(lines.rbegin(), lines.rend(), [](std::string_view line) {
        return line.starts_with("Exit to error");
    });
    std::string how;
    if (end.signal != 0) {
        const std::string name = signalName ? signalName(end.signal) : std::string();
        how = "it was ended by signal " + std::to_string(end.signal) +
              (name.empty() ? std::string() : " (" + name + ")");
    } else if (end.exitCode != 0) {
        how = "it ended with exit status " + std::to_string(end.exitCode);
    } else if (fatal != lines.rend()) {
        how = "it stopped on an error (exit status 0)";
    } else {
        return std::nullopt;
    }
    std::string_view errorLine;
    if (fatal != lines.rend()) {
        errorLine = *fatal;
    } else {
        const auto last = std::find_if(lines.rbegin(), lines.rend(),
                                       [](std::string_view line) { return !IsKnownNoise(line); });
        if (last != lines.rend())
            errorLine = *last;
    }
    std::string text = "DOSBox failed while running " + VisibleText(programWord) + ": " + how + ".";
    text += errorLine.empty() ? std::string("\rIt wrote no error message.")
                              : "\rIts last error line: " + VisibleText(errorLine);
    return text;
}

std::optional<int> DosExitCode(std::string_view output) {
    const std::string mark = std::string(kRedirectionLog) + std::string(kExitMark);
    const std::vector<std::string_view> lines = Lines(output);
    const auto logged = std::find_if(lines.rbegin(), lines.rend(),
                                     [&](std::string_view line) { return line.starts_with(mark); });
    if (logged == lines.rend())
        return std::nullopt;
    const std::string_view digits = logged->substr(mark.size());
    if (digits.empty() || digits.size() > 3 || !AllDigits(digits))
        return std::nullopt;
    const int code = std::stoi(std::string(digits));
    return code >= 1 && code <= 255 ? std::optional<int>(code) : std::nullopt;
}

std::optional<std::string> DosRunReport(const TaskEnd& end, const std::string& programWord,
                                        const std::string& userConfiguration,
                                        SignalNaming signalName) {
    if (std::optional<std::string> failure = DosBoxFailure(end, programWord, signalName))
        return failure;
    // Only output kept whole shows that the run's batch never began; a long run's tail may
    // have lost its first lines.
    const bool whole = end.errorOutput.size() < kDosBoxOutputTailBytes;
    if (whole &&
        !HasLine(Lines(end.errorOutput), std::string(kRedirectionLog) + std::string(kStartMark))) {
        std::string text = "DOSBox ended before it started " + VisibleText(programWord) + ".";
        if (!userConfiguration.empty()) {
            text += "\rThe [autoexec] section of " + VisibleText(userConfiguration) +
                    " runs before Cartivo's own lines, and ends DOSBox there (an exit does).";
        }
        return text;
    }
    if (const std::optional<int> code = DosExitCode(end.errorOutput)) {
        return "DOS program " + VisibleText(programWord) + " ended with exit code " +
               std::to_string(*code) + ".";
    }
    return std::nullopt;
}

std::optional<unsigned long> RunFileOwner(std::string_view name) {
    if (!name.starts_with(kRunFilePrefix) || !name.ends_with(kRunFileSuffix))
        return std::nullopt;
    name.remove_prefix(kRunFilePrefix.size());
    name.remove_suffix(kRunFileSuffix.size());
    const std::size_t dash = name.find('-');
    const std::string_view pid = name.substr(0, dash);
    const std::string_view count =
        dash == std::string_view::npos ? std::string_view() : name.substr(dash + 1);
    const auto digits = [](std::string_view text) {
        return !text.empty() && text.size() < 10 && AllDigits(text);
    };
    if (!digits(pid) || !digits(count))
        return std::nullopt;
    return std::stoul(std::string(pid));
}

std::string RunFileName(unsigned long pid, unsigned long number) {
    return std::string(kRunFilePrefix) + std::to_string(pid) + "-" +
           std::to_string(number % 1000000000) + std::string(kRunFileSuffix);
}

std::optional<std::string_view> ConfigurationReadBy(std::string_view line) {
    constexpr std::string_view kRead[] = {
        "CONFIG:Loading primary settings from config file ",
        "CONFIG:Loading additional settings from config file ",
    };
    while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
        line.remove_suffix(1);
    for (std::string_view read : kRead) {
        if (line.starts_with(read) && line.size() > read.size())
            return line.substr(read.size());
    }
    return std::nullopt;
}

}  // namespace cartivo::host
