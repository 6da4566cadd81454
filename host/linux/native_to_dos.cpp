// SPDX-License-Identifier: GPL-3.0-or-later
// Native paths handed over by the desktop (the command line, a drop, a second start) turned
// into the DOS paths the launcher speaks.
#include <algorithm>
#include <string>
#include <system_error>
#include <vector>

#include "host/host_error.h"
#include "host/linux/drive_map.h"
#include "host/linux/linux_host.h"

namespace fs = std::filesystem;

namespace cartivo::host {

namespace {

// A word the shell takes as it is, quoted only when it must be.
std::string ShellWord(const std::string& text) {
    const bool plain = !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               std::string_view("/._-+:,@%=~").find(c) != std::string_view::npos;
    });
    if (plain)
        return text;
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'') {
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

}  // namespace

std::string DriveMap::DosPathOfNative(const fs::path& given) const {
    std::error_code error;
    const fs::path file = fs::absolute(given, error);
    const fs::file_status status = error ? fs::file_status{} : fs::status(file, error);
    if (!fs::exists(status)) {
        throw HostError(HostErrorNumber::FileNotFound,
                        "Cartivo cannot find the file " + given.string() + " (" +
                            (error ? error.message() : "no such file") + ").");
    }
    if (fs::is_directory(status)) {
        throw HostError(HostErrorNumber::BadFileName,
                        given.string() + " is a folder, not a cartridge image or a program.");
    }
    // Links are followed only as far as a drive needs: a folder on the way is taken as it is
    // written below the deepest drive it reaches, as DOS too would follow a link there, and
    // the file's own name is kept, whatever it leads to.
    std::vector<std::string> names;
    for (const fs::path& part : file.relative_path()) {
        if (!part.empty() && part != ".")
            names.push_back(part.string());
    }
    // Written from a ".." on, a name depends on where the links before it lead.
    std::size_t firstWritten = 0;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == "..")
            firstWritten = i + 1;
    }
    std::optional<DosLocation> place;
    std::size_t placeDepth = 0;
    fs::path folderShown;
    for (std::size_t folderLength = names.size() - 1;; --folderLength) {
        fs::path folder = file.root_path();
        for (std::size_t i = 0; i < folderLength; ++i)
            folder /= names[i];
        const fs::path real = fs::canonical(folder, error);
        if (folderShown.empty())
            folderShown = error ? folder : real;
        std::optional<DosLocation> found;
        if (!error)
            found = FromNative(real);
        if (found) {
            const std::size_t depth = RealRoot(found->drive).string().size();
            // Of equally deep drives, the one found with the most links followed.
            if (!place || depth > placeDepth) {
                for (std::size_t i = folderLength; i + 1 < names.size(); ++i)
                    found->components.push_back(names[i]);
                place = found;
                placeDepth = depth;
            }
        }
        if (folderLength == firstWritten)
            break;
    }
    if (!place) {
        const std::vector<char> taken = Letters();
        char letter = 'D';
        while (letter < 'Z' && std::find(taken.begin(), taken.end(), letter) != taken.end())
            ++letter;
        const fs::path entry = EntryOf(letter);
        throw HostError(HostErrorNumber::PathNotFound,
                        "No drive of Cartivo reaches " + given.string() +
                            ".\rAdd a drive for its folder, for instance:\rln -s " +
                            ShellWord(folderShown.string()) + " " + ShellWord(entry.string()));
    }
    place->components.push_back(file.filename().string());
    for (const std::string& name : place->components) {
        // DOS text splits there, so it would name another file.
        if (name.find('\\') != std::string::npos) {
            throw HostError(
                HostErrorNumber::BadFileName,
                given.string() + " has a backslash in a name, which a DOS path cannot carry.");
        }
    }
    return place->DosText();
}

std::string LinuxHost::DosPathOfNative(const std::string& nativePath) const {
    return drives_.DosPathOfNative(nativePath);
}

std::string LinuxHost::FileIdentity(const std::string& path) const {
    std::error_code error;
    const fs::path native = drives_.Resolve(path).native;
    const fs::path real = fs::weakly_canonical(native, error);
    return (error ? native : real).string();
}

}  // namespace cartivo::host
