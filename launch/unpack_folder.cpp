// SPDX-License-Identifier: GPL-3.0-or-later
#include "launch/unpack_folder.h"

#include <algorithm>
#include <array>
#include <vector>

#include "host/dos_name.h"
#include "host/dos_path.h"
#include "host/dos_pattern.h"
#include "host/host_error.h"
#include "host/text_encoding.h"

namespace cartivo::launch {

using host::HostError;

namespace {

// The file name of a path, as characters: the launcher's texts are UTF-8, and other bytes
// are Windows-1252, as the Windows version wrote them.
std::u32string FileNameCharacters(const std::string& path) {
    // After the last separator, or the whole path when it has none.
    std::string name = path.substr(path.find_last_of("\\/") + 1);
    if (host::DriveLetterOf(name))
        name.erase(0, 2);
    return host::DecodeUtf8(host::DecodeLine(name)).value_or(std::u32string());
}

}  // namespace

std::string UnpackFolder::InUseText() const {
    const std::optional<std::string> holder = locks_.LockNote(kUnpackLockName);
    return std::string(kUnpackDirectory) + " is in use by another Cartivo" +
           (holder ? ", which runs on " + *holder : std::string()) +
           "\rQuit that Cartivo first, or run the image from it.";
}

bool UnpackFolder::Hold() {
    if (!lock_)
        lock_ = locks_.TryLock(kUnpackLockName, settingsFile_);
    return lock_ != nullptr;
}

bool UnpackFolder::RemoveLinkInItsPlace() {
    // A link in place of the folder (made by hand, by a sync tool, restored from a backup)
    // leads to someone's own files: the link goes, and what it leads to stays.
    if (!files_.IsLink(kUnpackDirectory))
        return false;
    files_.RemoveDirectory(kUnpackDirectory);
    return true;
}

void UnpackFolder::Clear() {
    files_.ClearFolder(kUnpackDirectory);
}

bool UnpackFolder::PrepareForUnpacking(const std::string& archive) {
    // Another launcher's emulator may be reading its image there.
    if (!Hold())
        return false;
    Clear();
    // The clearing leaves a folder that holds no ordinary file; it is used as it stands,
    // where making it again would fail and stop every packed Run until it was removed.
    if (!files_.IsDirectory(kUnpackDirectory))
        files_.MakeDirectory(kUnpackDirectory);
    files_.WriteTextFile(kMarkerFile, {"[Genesis Cartivo]", "Don't delete me !",
                                       "I'll be deleted later...", archive});
    return true;
}

std::string UnpackFolder::FindUnpackedImage() const {
    // The search runs once the unpacker has ended, when the folder no longer changes: of the
    // up to 999 searches of each pattern that the poll's limit of 1000 allows, the first
    // decides, so one listing, searched once, gives the answer of them all. Listing the folder
    // at each search froze the window for minutes on archives of many small files.
    std::vector<std::string> names = files_.ListFiles(kUnpackDirectory, "*.*");
    // As the host's find-first-file searches: the first match in byte order of the names.
    std::sort(names.begin(), names.end());
    // A .BIN image wins over the others, and a .MD one over a .SMD one, wherever it lies.
    const std::array<host::DosPattern, 3> patterns = {
        host::DosPattern("*.BIN"), host::DosPattern("*.MD"), host::DosPattern("*.SMD")};
    const auto rank = [&](const std::string& name) {
        return std::ranges::find_if(
                   patterns,
                   [&](const host::DosPattern& pattern) { return pattern.Matches(name); }) -
               patterns.begin();
    };
    const auto best = std::ranges::min_element(names, {}, rank);
    return best != names.end() && rank(*best) < std::ssize(patterns) ? *best : std::string();
}

std::optional<ImagePlacement> UnpackFolder::Place(const std::string& image) {
    if (!Hold())
        return std::nullopt;
    // Images are never placed through a link into a folder that is not the launcher's.
    RemoveLinkInItsPlace();
    ImagePlacement placement{image};
    if (!files_.IsDirectory(kUnpackDirectory)) {
        files_.MakeDirectory(kUnpackDirectory);
        placement.madeFolder = true;
    }
    try {
        // Images placed before stay until the folder is cleared, so a later Run of one gives
        // the place it has; a copy is never known again, as its image may have changed since.
        const std::vector<std::string> files = files_.ListFiles(kUnpackDirectory, "*.*");
        for (const std::string& file : files) {
            const std::string path = host::JoinDosPath(kUnpackDirectory, file);
            if (files_.SameFile(path, image) && files_.DosCanOpen(path)) {
                placement.path = path;
                return placement;
            }
        }
        host::UniqueNames names;
        for (const std::string& file : files)
            names.Reserve(file);
        for (const std::string& folder : files_.ListDirectories(kUnpackDirectory))
            names.Reserve(folder);
        const std::string wanted = host::ToDosName(FileNameCharacters(image));
        std::string name = names.Take(wanted);
        // A link whose file has gone is in neither listing, yet holds its name.
        while (!files_.FindFirstFile(host::JoinDosPath(kUnpackDirectory, name)).empty())
            name = names.Take(wanted);
        placement.path = host::JoinDosPath(kUnpackDirectory, name);
        files_.LinkOrCopyFile(image, placement.path);
        placement.madeEntry = true;
        return placement;
    } catch (const HostError&) {
        TakeBack(placement);
        throw;
    }
}

void UnpackFolder::TakeBack(const ImagePlacement& placement) {
    try {
        if (placement.madeEntry)
            files_.DeleteFiles(placement.path);
        // The host removes only an empty folder, so one that holds more than this Run's
        // entry stays.
        if (placement.madeFolder)
            files_.RemoveDirectory(kUnpackDirectory);
    } catch (const HostError&) {
        // The failure that led here is the one to report.
    }
}

void UnpackFolder::ClearAndLetGo() {
    if (!Hold())
        return;
    Clear();
    lock_.reset();
}

}  // namespace cartivo::launch
