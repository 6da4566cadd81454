// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace cartivo::test {

// A throw-away host prefix with drive C: and the process inside it. On Linux C: is
// <prefix>/drive_c, and CARTIVO_PREFIX points at the prefix so that started helpers see the
// same drives; on Windows the drives are the system's, cleared of what the test made.
class TempPrefix {
public:
    TempPrefix();
    ~TempPrefix();
    TempPrefix(const TempPrefix&) = delete;
    TempPrefix& operator=(const TempPrefix&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path driveC() const;
    // Maps the letter to a new folder (or to target when given) and returns the folder. On
    // Windows only a drive that the test's runner made is there, and it maps to itself.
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
// A shell script with its run bit set (Linux).
void WriteScript(const std::filesystem::path& path, const std::string& body);
// A file of the build, named as the build gave it (CARTIVO_BIN_DIR and the like), as the test
// program reaches it: on Windows under Wine a path of the build machine goes through Z:.
std::filesystem::path BuiltFile(const std::string& path);
// What this platform's host says of a file that it was told to start and that is no program.
std::string NotAProgramReason();

}  // namespace cartivo::test
