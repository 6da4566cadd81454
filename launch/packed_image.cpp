// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/dos_path.h"
#include "host/host_error.h"
#include "host/unpack_staging.h"
#include "launch/launcher.h"

namespace cartivo::launch {

using host::HostError;

namespace {

// Turns a cartridge path into one the emulator can be given, or into nothing after a message box.
// A path that needs no unpacking goes straight through. For an archive, the path is rewritten from
// its root, the shared unpack folder is taken and cleared, the unpacker is started and awaited,
// and only then is the folder searched for an image. Run starts no emulator when nothing comes
// back.
std::string FirstLine(const std::string& text) {
    return text.substr(0, text.find_first_of("\r\n"));
}

// The destructor ends the busy state, so the early returns after a timeout or a bad exit code end
// it too, as does an exception from the wait.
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

}  // namespace

// Splits the path at its last separator and has the host resolve only the folder part:
// "D:GAMES\A.ZIP" gives folder "D:GAMES" and name "A.ZIP".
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
    // With no separator the folder's size is where the name starts: 2 for "D:A.ZIP", 0 for
    // "A.ZIP".
    const std::string name =
        path.substr(separator == std::string::npos ? folder.size() : separator + 1);
    return host::JoinDosPath(
        folder.empty() ? host_.CurrentDirectory() : host_.DirectoryPath(folder), name);
}

std::optional<std::string> Launcher::UnpackCartridge(const std::string& imagePath,
                                                     bool zipSupport) {
    if (!EndsInZip(imagePath) || !zipSupport)
        return imagePath;
    const std::string& archive = imagePath;
    auto fail = [&](const std::string& reason) -> std::optional<std::string> {
        desktop_.MessageBox("Cannot unpack " + archive + "\r" + reason, host::box::StopIcon,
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
        // Clearing comes before the unpacker starts, so that an image left by an earlier archive
        // is not taken for this one's.
        if (!unpackFolder_.PrepareForUnpacking(fromRoot))
            return fail(unpackFolder_.InUseText());
    } catch (const HostError& error) {
        return fail(std::string("The unpack folder ") + kUnpackDirectory +
                    " cannot be prepared: " + error.what());
    }

    int task = 0;
    try {
        task = host_.StartProgram(
            std::string(host::kUnpackerName) + " " + fromRoot + " " + kUnpackDirectory,
            host::WindowStyle::Minimized, host::ErrorOutput::Capture, host::TaskFollowUp::Awaited);
    } catch (const HostError& error) {
        return fail(std::string("The unpacker cannot be started: ") + error.what());
    }

    {
        // The image must be complete before the emulator reads it, so wait for the unpacker.
        BusyWhile busy(controls_);
        const std::optional<host::TaskEnd> end = host_.WaitForTask(task, unpackTimeLimit_);
        if (!end) {
            // Left running, the unpacker could go on writing into the folder after this Run has
            // given up.
            host_.StopTask(task);
            return fail("The unpacker did not finish within " +
                        std::to_string(unpackTimeLimit_.count() / 1000) +
                        " seconds and was stopped.");
        }
        if (end->exitCode != 0) {
            // Output that is empty or opens with a line break gives an empty reason, and the exit
            // code is shown instead.
            const std::string reason = FirstLine(end->errorOutput);
            return fail(reason.empty() ? "The unpacker failed with exit code " +
                                             std::to_string(end->exitCode) + "."
                                       : reason);
        }
    }

    std::string image;
    try {
        image = unpackFolder_.FindUnpackedImage();
    } catch (const HostError& error) {
        return fail(error.what());
    }
    if (image.empty())
        return fail("The archive holds no .BIN, .MD or .SMD cartridge image.");
    // The search gives a bare file name, so the folder is put back in front.
    return host::JoinDosPath(kUnpackDirectory, image);
}

}  // namespace cartivo::launch
