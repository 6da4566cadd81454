// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/temp_prefix.h"

#include <stdlib.h>
#include <unistd.h>

#include <cctype>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace cartivo::test {

// Builds and tears down a throw-away drive layout in a fresh temporary folder, and turns DOS paths
// into native ones through it. Links in dosdevices stand for the drives: the constructor makes c:
// and z:, AddDrive adds more, and NativeOf reads them back. The working folder and CARTIVO_PREFIX
// belong to the whole process, so the constructor saves both and the destructor restores them
// before it deletes the tree.
TempPrefix::TempPrefix() {
    std::string pattern = (fs::temp_directory_path() / "cartivo-test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    // Links in the temporary folder's own path are resolved, so path_ is absolute and free of
    // them.
    path_ = fs::canonical(pattern);
    fs::create_directories(path_ / "drive_c");
    fs::create_directories(path_ / "dosdevices");
    fs::create_directory_symlink("../drive_c", path_ / "dosdevices" / "c:");
    fs::create_directory_symlink("/", path_ / "dosdevices" / "z:");
    previousDirectory_ = fs::current_path();
    fs::current_path(driveC());
    if (const char* old = getenv("CARTIVO_PREFIX"))
        previousPrefix_ = old;
    setenv("CARTIVO_PREFIX", path_.c_str(), 1);
}

TempPrefix::~TempPrefix() {
    std::error_code ignored;
    fs::current_path(previousDirectory_, ignored);
    if (previousPrefix_) {
        setenv("CARTIVO_PREFIX", previousPrefix_->c_str(), 1);
    } else {
        unsetenv("CARTIVO_PREFIX");
    }
    // Read-only folders made by a test must not stop the clean-up.
    for (auto it = fs::recursive_directory_iterator(path_, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored)) {
        // Changing permissions follows a link, and z: leads to the root of the real file system,
        // so links are passed over.
        if (!it->is_symlink()) {
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        }
    }
    fs::remove_all(path_, ignored);
}

fs::path TempPrefix::driveC() const {
    return path_ / "drive_c";
}

fs::path TempPrefix::AddDrive(char letter, std::optional<fs::path> target) {
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
    const fs::path folder = target.value_or(path_ / ("drive_" + std::string(1, lower)));
    // A given target is not created, so a letter can be mapped to a folder that does not exist.
    if (!target)
        fs::create_directories(folder);
    fs::create_directory_symlink(folder, path_ / "dosdevices" / (std::string(1, lower) + ":"));
    return folder;
}

namespace {

std::string LowerAscii(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

fs::path TempPrefix::NativeOf(const std::string& dosPath) const {
    if (dosPath.size() < 2 || dosPath[1] != ':')
        throw std::invalid_argument("Not a full DOS path: " + dosPath);
    const fs::path entry = path_ / "dosdevices" / (LowerAscii(dosPath.substr(0, 1)) + ":");
    const fs::path target = fs::read_symlink(entry);
    // A relative link counts from dosdevices: "../drive_c" becomes <prefix>/drive_c.
    fs::path native =
        (target.is_absolute() ? target : entry.parent_path() / target).lexically_normal();
    // "C:\GAMES\X.BIN" leaves "\GAMES\X.BIN", which splits into an empty name, skipped below, then
    // GAMES and X.BIN.
    std::stringstream names(dosPath.substr(2));
    for (std::string name; std::getline(names, name, '\\');) {
        if (name.empty())
            continue;
        std::string spelt = name;
        std::error_code error;
        // A folder that cannot be listed gives no entries, so the name stays as written.
        for (const auto& present : fs::directory_iterator(native, error)) {
            const std::string presentName = present.path().filename().string();
            // An exact spelling wins at once; a match by letter case alone keeps the search going,
            // as the exact one may still come.
            if (presentName == name) {
                spelt = name;
                break;
            }
            if (LowerAscii(presentName) == LowerAscii(name))
                spelt = presentName;
        }
        native /= spelt;
    }
    return native;
}

void WriteScript(const fs::path& path, const std::string& body) {
    WriteFile(path, "#!/bin/sh\n" + body);
    fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
}

fs::path BuiltFile(const std::string& path) {
    return path;
}

std::string NotAProgramReason() {
    return "neither a native program nor a DOS program";
}

}  // namespace cartivo::test
