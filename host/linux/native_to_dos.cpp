// SPDX-License-Identifier: GPL-3.0-or-later
// Native paths handed over by the desktop (the command line, a drop, a second start) turned
// into the DOS paths the launcher speaks.
#include <algorithm>
#include <string>
#include <system_error>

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
    // Only the folder is followed through its links, as far as a drive needs: a link to an
    // image elsewhere keeps its own name, as the user sees it beside the others.
    const fs::path folder = fs::canonical(file.parent_path(), error);
    std::optional<DosLocation> place;
    if (!error)
        place = FromNative(folder);
    if (!place) {
        const std::vector<char> taken = Letters();
        char letter = 'D';
        while (letter < 'Z' && std::find(taken.begin(), taken.end(), letter) != taken.end())
            ++letter;
        const fs::path entry =
            prefix_ / "dosdevices" / (std::string(1, static_cast<char>(letter - 'A' + 'a')) + ":");
        throw HostError(HostErrorNumber::PathNotFound,
                        "No drive of Cartivo reaches " + given.string() +
                            ".\rAdd a drive for its folder, for instance:\rln -s " +
                            ShellWord((error ? file.parent_path() : folder).string()) + " " +
                            ShellWord(entry.string()));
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
    const fs::path native = NativePath(path);
    const fs::path real = fs::weakly_canonical(native, error);
    return (error ? native : real).string();
}

}  // namespace cartivo::host
