// SPDX-License-Identifier: GPL-3.0-or-later
// DOS paths split, normalized and mapped to native paths through a drive map. The input is one
// path per line: every line but the last changes drive or directory, the last is resolved. A
// resolved path never leaves its drive's root folder, and nothing but a host error is thrown.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "host/dos_path.h"
#include "host/host_error.h"
#include "host/linux/drive_map.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/support/temp_prefix.h"

namespace fs = std::filesystem;

namespace {

using cartivo::fuzz::Fail;
using cartivo::host::DosLocation;
using cartivo::host::DriveMap;
using cartivo::host::HostError;

// C: with a few folders, D: elsewhere, E: not ready. No Z:, whose root "/" holds everything.
struct Drives {
    Drives() {
        fs::remove(prefix.path() / "dosdevices" / "z:");
        fs::create_directories(prefix.driveC() / "SEGA" / "Genesis");
        cartivo::test::WriteFile(prefix.driveC() / "SEGA" / "Genesis" / "GENEM.EXE", "MZ");
        fs::create_directories(prefix.driveC() / "sega");
        const fs::path roms = prefix.AddDrive('D');
        fs::create_directories(roms / "Roms" / "..." / " ..");
        prefix.AddDrive('E', prefix.path() / "unplugged");
        // The prefix moves the process into drive C:; going back keeps the paths that libFuzzer
        // was given meaning what they did.
        fs::current_path(workingFolder);
    }
    fs::path workingFolder = fs::current_path();
    cartivo::test::TempPrefix prefix;
};

bool IsForbiddenInComponent(char c) {
    return c == '\\' || c == '/' || c == ':' || static_cast<unsigned char>(c) < 32;
}

void CheckComponents(const std::vector<std::string>& components, bool normalized,
                     std::string_view path) {
    for (const std::string& component : components) {
        if (component.empty() || component.back() == ' ' ||
            std::any_of(component.begin(), component.end(), IsForbiddenInComponent)) {
            Fail("\"" + std::string(path) + "\" gives the component \"" + component + "\"");
        }
        if (normalized && (component == "." || component == "..")) {
            Fail("\"" + std::string(path) + "\" keeps \"" + component + "\" after normalizing");
        }
    }
}

// The native path is the drive's root followed by exactly the location's components.
void CheckInsideRoot(const DriveMap& drives, const DosLocation& location, std::string_view path) {
    const fs::path root = drives.DriveRoot(location.drive);
    const auto [rootEnd, nativeIt] =
        std::mismatch(root.begin(), root.end(), location.native.begin(), location.native.end());
    if (rootEnd != root.end())
        Fail("\"" + std::string(path) + "\" maps to " + location.native.string() + ", outside " +
             root.string());
    std::vector<std::string> below;
    for (auto it = nativeIt; it != location.native.end(); ++it)
        below.push_back(it->string());
    if (below != location.components)
        Fail("\"" + std::string(path) + "\" maps to " + location.native.string() +
             ", which is not its components under " + root.string());
    CheckComponents(location.components, true, path);
}

void Resolve(const DriveMap& drives, std::string_view path) {
    const cartivo::host::DosPathParts parts = cartivo::host::SplitDosPath(path);
    CheckComponents(parts.components, false, path);
    CheckComponents(cartivo::host::NormalizeComponents({"A", "B"}, parts.components), true, path);
    CheckInsideRoot(drives, drives.Resolve(path), path);
}

void Change(DriveMap& drives, std::string_view path) {
    if (path.size() == 2 && path[1] == ':') {
        drives.ChangeDrive(path[0]);
    } else {
        drives.ChangeDirectory(path);
    }
    CheckInsideRoot(drives, drives.CurrentLocation(), path);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Drives place;
    DriveMap drives(place.prefix.path());
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    while (true) {
        const std::size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        try {
            if (end == std::string_view::npos) {
                Resolve(drives, line);
                break;
            }
            Change(drives, line);
        } catch (const HostError&) {
            if (end == std::string_view::npos)
                break;
        }
        rest.remove_prefix(end + 1);
    }
    return 0;
}
