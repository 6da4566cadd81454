// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace cartivo::test {

// A throw-away host prefix: drive C: at <prefix>/drive_c, the process inside it, and
// CARTIVO_PREFIX pointing at it so that started helpers see the same drives.
class TempPrefix {
public:
    TempPrefix();
    ~TempPrefix();
    TempPrefix(const TempPrefix&) = delete;
    TempPrefix& operator=(const TempPrefix&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path driveC() const { return path_ / "drive_c"; }
    // Maps the letter to a new folder (or to target when given) and returns the folder.
    std::filesystem::path AddDrive(char letter, std::optional<std::filesystem::path> target = {});
    // The native path of a full DOS path ("C:\\GAMES\\X.BIN") through the drive's folder: each
    // name spelt as an entry there spells it, ignoring letter case, or as written when none does.
    std::filesystem::path NativeOf(const std::string& dosPath) const;

private:
    std::filesystem::path path_;
    std::filesystem::path previousDirectory_;
    std::optional<std::string> previousPrefix_;
};

void WriteFile(const std::filesystem::path& path, const std::string& content);
std::string ReadFile(const std::filesystem::path& path);
// A shell script with its run bit set.
void WriteScript(const std::filesystem::path& path, const std::string& body);

}  // namespace cartivo::test
