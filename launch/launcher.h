// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "host/host.h"
#include "launch/launcher_controls.h"

namespace cartivo::launch {

inline constexpr const char* kUnpackDirectory = "C:\\CV.TMP";
inline constexpr const char* kMarkerFile = "C:\\CV.TMP\\GEN_CV.TMP";
// The host lock that gives one launcher the unpack folder.
inline constexpr const char* kUnpackLockName = "CV.TMP";

struct EmulatorLocation {
    bool found = false;
    std::string directory;  // with its trailing backslash
    std::string program;    // "genem.exe" or "gennew.exe"
    std::string rebuiltPath;
};

enum class QuitOutcome { Ended, BackToWindow };

// The image path given to the emulator, and what one Run made in the unpack folder to give it.
struct ImagePlacement {
    std::string path;
    bool madeEntry = false;
    bool madeFolder = false;
};

// The launch logic of the main window: start-up, Run and Quit, on the host and the window's
// controls. `path` is the folder of start-up as DOS text, for messages; Quit saves the settings
// into that folder as the host found it, which DOS text cannot always name.
class Launcher {
public:
    Launcher(host::Host& host, LauncherControls& controls) : host_(host), controls_(controls) {}

    bool FileExist(const std::string& fichier) const;
    // Why the path's drive cannot be reached (missing, or not ready), when it cannot.
    std::optional<std::string> UnreadyDrive(const std::string& path) const;

    // Returns false when the user declined to create a missing settings file; the program
    // has then been ended.
    bool LoadSettings();
    void WriteDefaultSettings();
    void SaveSettings();

    EmulatorLocation LocateEmulator(const std::string& emulatorPath) const;
    void Run();

    // Gives the image path to launch, or nothing when unpacking failed and the user was told.
    std::optional<std::string> UnpackCartridge(const std::string& imagePath, int zipSupport);
    void ClearUnpackDir();
    std::string FindUnpackedImage();

    QuitOutcome Quit();

    const std::string& path() const { return path_; }
    void SetUnpackTimeLimit(std::chrono::milliseconds limit) { unpackTimeLimit_ = limit; }

private:
    bool FolderExists(const std::string& path) const;
    // The path with its drive and every folder from the root, as another program started now
    // would need it; the folder must exist.
    std::string PathFromRoot(const std::string& path) const;
    // Whether this launcher holds the unpack folder, taking it when no other launcher on the
    // same drives does. Once taken it is kept while an emulator may read what a Run put
    // there: until Quit has cleared it, or the launcher ends.
    bool HoldUnpackFolder();
    void StartEmulator(const EmulatorLocation& emulator, const std::string& image);
    // The image path to give the emulator: the image itself, or for a DOS emulator that could
    // not open it, a place in the unpack folder under an 8.3 name.
    // Nothing when the unpack folder is another launcher's.
    std::optional<ImagePlacement> ImageForEmulator(const EmulatorLocation& emulator,
                                                   const std::string& image);
    // Removes what the placement made, so that a Run that fails leaves nothing half done.
    void TakeBack(const ImagePlacement& placement);

    // The folder that Quit saves into: start-up's folder as the host found it, else the
    // current one.
    host::Host::Folder SettingsFolder() const;

    host::Host& host_;
    LauncherControls& controls_;
    std::string path_;
    // Kept as the host found it: `path_` may not lead back to a folder whose native name DOS
    // text cannot carry.
    std::optional<host::Host::Folder> startFolder_;
    std::chrono::milliseconds unpackTimeLimit_ = std::chrono::seconds(60);
    std::unique_ptr<host::HostLock> unpackLock_;
};

// Why a Run cannot use the unpack folder that another launcher holds.
std::string UnpackFolderInUseText();

}  // namespace cartivo::launch
