// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cartivo::host {

// A place on a DOS drive, with the spelling that the native folders have where they exist.
struct DosLocation {
    char drive = 'C';
    std::vector<std::string> components;
    std::filesystem::path native;

    std::string DosText() const;  // "C:\" at a root, otherwise no trailing backslash
};

// Drive letters mapped to native folders through <prefix>/dosdevices/<letter>:, with DOS's
// current drive and one current directory per drive.
class DriveMap {
public:
    explicit DriveMap(std::filesystem::path prefix);

    // $CARTIVO_PREFIX, else $XDG_DATA_HOME/cartivo, else ~/.local/share/cartivo.
    static std::filesystem::path DefaultPrefix();

    const std::filesystem::path& prefix() const { return prefix_; }

    // The drive's entry in dosdevices, whether it exists or not.
    std::filesystem::path EntryOf(char letter) const;
    // Letters whose entries exist, ready or not, in alphabetical order.
    std::vector<char> Letters() const;
    // The drive's native root; throws error 68 when the drive is missing or not ready.
    std::filesystem::path DriveRoot(char letter) const;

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
    void CreateDefaultDevices() const;
    std::vector<std::string> CurrentComponents(char letter) const;

    std::filesystem::path prefix_;
    char currentDrive_ = 'C';
    std::map<char, std::vector<std::string>> currentDirectories_;
};

}  // namespace cartivo::host
