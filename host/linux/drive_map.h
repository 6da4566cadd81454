// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/posix/unique_fd.h"

namespace cartivo::host {

// A place on a DOS drive, with the spelling that the native folders have where they exist.
struct DosLocation {
    char drive = 'C';
    std::vector<std::string> components;
    std::filesystem::path native;

    std::string DosText() const;  // "C:\" at a root, otherwise no trailing backslash
};

// Set by the menu entry's launcher: start-up's folder is C:\, whatever the working folder.
inline constexpr const char* kStartInDriveC = "CARTIVO_START_IN_DRIVE_C";

// Drive letters mapped to native folders through <prefix>/dosdevices/<letter>:, with DOS's
// current drive and one current directory per drive.
class DriveMap {
public:
    explicit DriveMap(std::filesystem::path prefix);

    // $CARTIVO_PREFIX, else $XDG_DATA_HOME/cartivo, else ~/.local/share/cartivo.
    static std::filesystem::path DefaultPrefix();

    // The prefix's native name as other programs and messages need it: the folder that was
    // checked, wherever it has been renamed to since.
    std::filesystem::path prefix() const;
    // A native path that this map gave, as another program or a message needs it: a path
    // through the checked prefix folder gets that folder's name.
    std::filesystem::path NameOf(const std::filesystem::path& native) const;
    // A file of the prefix's own, as this process reaches it.
    std::filesystem::path InPrefix(const std::string& name) const { return access_ / name; }

    // The drive's entry in dosdevices, whether it exists or not, by its name.
    std::filesystem::path EntryOf(char letter) const;
    // Letters whose entries exist, ready or not, in alphabetical order.
    std::vector<char> Letters() const;
    // The drive's native root; throws error 68 when the drive is missing or not ready. A root
    // inside the prefix is reached through the checked prefix folder.
    std::filesystem::path DriveRoot(char letter) const;
    // The drive's root by its real native name, for comparing with other native paths and for
    // other programs.
    std::filesystem::path RealRoot(char letter) const;

    DosLocation Resolve(std::string_view dosPath) const;
    // The DOS place of a native folder: the drive whose root is its longest prefix.
    std::optional<DosLocation> FromNative(const std::filesystem::path& folder) const;

    // The DOS path of a native file for the user who hands it over: links followed only to
    // find the drive, the file's own name kept; throws, naming the file, when it is missing,
    // a folder, or on no drive.
    std::string DosPathOfNative(const std::filesystem::path& file) const;

    char CurrentDrive() const { return currentDrive_; }
    void ChangeDrive(char letter);
    void ChangeDirectory(std::string_view dosPath);
    DosLocation CurrentLocation() const;
    DosLocation CurrentLocationOf(char letter) const;

private:
    void CreateDefaultDevices();
    std::filesystem::path EntryPath(char letter) const;
    std::vector<std::string> CurrentComponents(char letter) const;

    std::filesystem::path checkedName_;
    UniqueFd prefixFolder_;
    // How this process reaches the prefix: through the descriptor of the checked folder where
    // the system gives a path for one, else by the checked name.
    std::filesystem::path access_;
    char currentDrive_ = 'C';
    std::map<char, std::vector<std::string>> currentDirectories_;
};

}  // namespace cartivo::host
