// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "host/desktop.h"
#include "host/host.h"
#include "host/host_error.h"
#include "launch/launcher_controls.h"
#include "launch/unpack_folder.h"

namespace cartivo::launch {

struct EmulatorLocation {
    bool found = false;
    // Why the search for the emulator gave no answer, where it could not look; the emulator
    // may be there all the same.
    std::optional<std::string> searchFailure;
    std::string directory;  // with its trailing backslash
    std::string program;    // "genem.exe" or "gennew.exe"
    std::string rebuiltPath;
};

enum class QuitOutcome { Ended, BackToWindow };

class DrivesPutBack;

// The launch logic of the main window: start-up, Run and Quit, on the platform's host, the
// window's boxes and end, and the window's controls. Quit saves the settings into the folder of
// start-up as the host found it, which DOS text cannot always name.
class Launcher {
public:
    Launcher(host::Host& host, host::Desktop& desktop, LauncherControls& controls)
        : host_(host), desktop_(desktop), controls_(controls) {}

    // Returns false when the user declined to create a missing settings file; the program
    // has then been ended.
    bool LoadSettings();
    void WriteDefaultSettings();
    void SaveSettings();

    EmulatorLocation LocateEmulator(const std::string& emulatorPath) const;
    void Run();

    // Gives the image path to launch, or nothing when unpacking failed and the user was told.
    std::optional<std::string> UnpackCartridge(const std::string& imagePath, bool zipSupport);

    QuitOutcome Quit();

    void SetUnpackTimeLimit(std::chrono::milliseconds limit) { unpackTimeLimit_ = limit; }

private:
    // What one search of the path found: whether an ordinary file matches it, or, when the
    // search could not tell (a drive that cannot be reached, a folder that cannot be read),
    // the host's error.
    struct FileSearch {
        bool found = false;
        std::optional<host::HostError> failure;
    };
    FileSearch LookFor(const std::string& path) const;
    // The path with its drive and every folder from the root, as another program started now
    // would need it; the folder must exist.
    std::string PathFromRoot(const std::string& path) const;
    void StartEmulator(const EmulatorLocation& emulator, const std::string& image);
    // Enters the emulator's folder, places the image and starts the emulator; the failure's
    // text when one of them fails, with what the placement made taken back.
    std::optional<std::string> StartFromItsFolder(const EmulatorLocation& emulator,
                                                  const std::string& image, DrivesPutBack& drives);
    // The image path to give the emulator: the image itself, or for a DOS emulator that could
    // not open it, a place in the unpack folder under an 8.3 name.
    // Nothing when the unpack folder is another launcher's.
    std::optional<ImagePlacement> ImageForEmulator(const EmulatorLocation& emulator,
                                                   const std::string& image);

    // The folder that Quit saves into: start-up's folder as the host found it, else the
    // current one.
    host::Host::Folder SettingsFolder() const;

    host::Host& host_;
    host::Desktop& desktop_;
    LauncherControls& controls_;
    // Kept as the host found it: its DOS text may not lead back to a folder whose native name
    // DOS text cannot carry.
    std::optional<host::Host::Folder> startFolder_;
    // Why start-up could not read the settings file that may be there; Quit then leaves it.
    std::optional<std::string> unreadSettings_;
    std::chrono::milliseconds unpackTimeLimit_ = std::chrono::seconds(60);
    UnpackFolder unpackFolder_{host_, host_};
};

}  // namespace cartivo::launch
