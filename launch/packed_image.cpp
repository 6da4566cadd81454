// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <array>
#include <map>
#include <vector>

#include "host/dos_path.h"
#include "host/dos_pattern.h"
#include "host/host_error.h"
#include "launch/launcher.h"

namespace cartivo::launch {

using host::HostError;

namespace {

constexpr int kPollLimit = 1000;
constexpr std::array<const char*, 3> kImagePatterns = {"C:\\CV.TMP\\*.BIN", "C:\\CV.TMP\\*.MD",
                                                       "C:\\CV.TMP\\*.SMD"};

std::string FirstLine(const std::string& text) {
    return text.substr(0, text.find_first_of("\r\n"));
}

class BusyWhile {
public:
    explicit BusyWhile(LauncherControls& controls) : controls_(controls) {
        controls_.SetBusy(true);
    }
    ~BusyWhile() { controls_.SetBusy(false); }
    BusyWhile(const BusyWhile&) = delete;
    BusyWhile& operator=(const BusyWhile&) = delete;

private:
    LauncherControls& controls_;
};

// The ordinary files of the unpack folder as one listing showed them, searched as the host's
// find-first-file searches: the first match in byte order of the names.
class UnpackedFiles {
public:
    explicit UnpackedFiles(std::vector<std::string> names) : names_(std::move(names)) {
        std::sort(names_.begin(), names_.end());
    }

    std::string FindFirstFile(const std::string& pattern) const {
        auto [answer, isNew] = answers_.try_emplace(pattern);
        if (isNew) {
            const host::DosPattern namePattern(pattern.substr(pattern.find_last_of('\\') + 1));
            const auto match = std::find_if(names_.begin(), names_.end(), [&](const auto& name) {
                return namePattern.Matches(name);
            });
            if (match != names_.end())
                answer->second = *match;
        }
        return answer->second;
    }

private:
    std::vector<std::string> names_;
    mutable std::map<std::string, std::string> answers_;
};

}  // namespace

std::string UnpackFolderInUseText() {
    return std::string(kUnpackDirectory) +
           " is in use by another Cartivo\rQuit that Cartivo first, or run the image from it.";
}

bool Launcher::HoldUnpackFolder() {
    if (!unpackLock_)
        unpackLock_ = host_.TryLock(kUnpackLockName);
    return unpackLock_ != nullptr;
}

void Launcher::ClearUnpackDir() {
    // A link in place of the folder (made by hand, by a sync tool, restored from a backup)
    // leads to someone's own files: the link goes, and what it leads to stays.
    if (host_.IsLink(kUnpackDirectory)) {
        host_.RemoveDirectory(kUnpackDirectory);
        return;
    }
    const std::string pattern = host::JoinDosPath(kUnpackDirectory, "*.*");
    if (host_.FindFirstFile(pattern).empty())
        return;
    host_.DeleteFiles(pattern);
    // An unpacker killed part way leaves its staging folder, which would keep the folder, and
    // so every later packed Run, from going on.
    host_.RemoveUnpackerLeftovers(kUnpackDirectory);
    host_.RemoveDirectory(kUnpackDirectory);
}

bool Launcher::FolderExists(const std::string& path) const {
    try {
        host_.DirectoryPath(path);
        return true;
    } catch (const HostError& error) {
        if (error.number() == host::HostErrorNumber::PathNotFound)
            return false;
        throw;
    }
}

std::string Launcher::FindUnpackedImage() {
    // The poll runs once the unpacker has ended, when the folder no longer changes, so one
    // listing answers every search; listing the folder at each of the up to 2,997 searches
    // froze the window for minutes on archives of many small files.
    const UnpackedFiles unpacked(host_.ListFiles(kUnpackDirectory, "*.*"));
    for (const char* pattern : kImagePatterns) {
        int count = 0;
        bool found = false;
        // The folder is settled, so the first search decides; the count only keeps the limit.
        while (++count < kPollLimit) {
            if (!unpacked.FindFirstFile(pattern).empty()) {
                found = true;
                break;
            }
        }
        if (found)
            return unpacked.FindFirstFile(pattern);
    }
    return {};
}

std::string Launcher::PathFromRoot(const std::string& path) const {
    const host::DosPathParts parts = host::SplitDosPath(path);
    if (parts.drive && parts.rooted)
        return path;
    const std::size_t separator = path.find_last_of("\\/");
    std::string folder;
    if (separator != std::string::npos) {
        // A root keeps its backslash: "\GAME.ZIP" and "D:\GAME.ZIP" lie in "\" and "D:\".
        const bool atRoot = separator == (parts.drive ? 2u : 0u);
        folder = path.substr(0, atRoot ? separator + 1 : separator);
    } else if (parts.drive) {
        folder = path.substr(0, 2);
    }
    const std::string name =
        path.substr(separator == std::string::npos ? folder.size() : separator + 1);
    return host::JoinDosPath(
        folder.empty() ? host_.CurrentDirectory() : host_.DirectoryPath(folder), name);
}

std::optional<std::string> Launcher::UnpackCartridge(const std::string& imagePath, int zipSupport) {
    if (!EndsInZip(imagePath) || zipSupport != 1)
        return imagePath;
    const std::string& archive = imagePath;
    auto fail = [&](const std::string& reason) -> std::optional<std::string> {
        host_.MessageBox("Cannot unpack " + archive + "\r" + reason, host::box::StopIcon,
                         "ZIP support");
        return std::nullopt;
    };
    // The unpacker is a program of its own that knows only the current drive's directory, so
    // "D:GAME.ZIP" would lead it to D:'s root.
    std::string fromRoot;
    try {
        fromRoot = PathFromRoot(archive);
    } catch (const HostError& error) {
        return fail(error.what());
    }

    try {
        // Another launcher's emulator may be reading its image there.
        if (!HoldUnpackFolder())
            return fail(UnpackFolderInUseText());
        ClearUnpackDir();
        // The clearing leaves a folder that holds no ordinary file; it is used as it stands,
        // where making it again would fail and stop every packed Run until it was removed.
        if (!FolderExists(kUnpackDirectory))
            host_.MakeDirectory(kUnpackDirectory);
        host_.WriteTextFile(kMarkerFile, {"[Genesis Cartivo]", "Don't delete me !",
                                          "I'll be deleted later...", fromRoot});
    } catch (const HostError& error) {
        return fail(std::string("The unpack folder ") + kUnpackDirectory +
                    " cannot be prepared: " + error.what());
    }

    int task = 0;
    try {
        task = host_.StartProgram("PKUNZIP " + fromRoot + " " + kUnpackDirectory,
                                  host::WindowStyle::Minimized, host::ErrorOutput::Capture,
                                  host::TaskFollowUp::Awaited);
    } catch (const HostError& error) {
        return fail(std::string("The unpacker cannot be started: ") + error.what());
    }

    {
        // The image must be complete before the emulator reads it, so wait for the unpacker.
        BusyWhile busy(controls_);
        const std::optional<host::TaskEnd> end = host_.WaitForTask(task, unpackTimeLimit_);
        if (!end) {
            host_.StopTask(task);
            return fail("The unpacker did not finish within " +
                        std::to_string(unpackTimeLimit_.count() / 1000) +
                        " seconds and was stopped.");
        }
        if (end->exitCode != 0) {
            const std::string reason = FirstLine(end->errorOutput);
            return fail(reason.empty() ? "The unpacker failed with exit code " +
                                             std::to_string(end->exitCode) + "."
                                       : reason);
        }
    }

    std::string image;
    try {
        image = FindUnpackedImage();
    } catch (const HostError& error) {
        return fail(error.what());
    }
    if (image.empty())
        return fail("The archive holds no .BIN, .MD or .SMD cartridge image.");
    return host::JoinDosPath(kUnpackDirectory, image);
}

}  // namespace cartivo::launch
