// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/linux/drive_map.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "host/dos_path.h"
#include "host/host_error.h"
#include "host/linux/native_error.h"
#include "host/linux/native_file.h"
#include "host/linux/native_spelling.h"
#include "host/linux/trusted_folder.h"

namespace fs = std::filesystem;

namespace cartivo::host {

namespace {

const char* const kFolderAdvice =
    "; set CARTIVO_PREFIX to a folder of your own, or make this one yours alone";

std::string DrivesRefusal(const fs::path& prefix) {
    return "Cartivo will not keep its drives in " + prefix.string();
}

// Whoever may write into the prefix decides what the drives hold and where C:\CV.TMP leads,
// and so which files Quit deletes: a folder of it that another user owns or may write into
// is refused.
void RequireOwnFolder(const fs::path& folder, const fs::path& shown) {
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0)
        return;
    if (const std::optional<std::string> problem = OwnPlaceProblem(shown, info)) {
        throw HostError(HostErrorNumber::PermissionDenied,
                        DrivesRefusal(shown) + ": " + *problem + kFolderAdvice);
    }
}

// The path with its part in `from` put into `to`; a path outside `from` as it is.
fs::path MovedInto(const fs::path& path, const fs::path& from, const fs::path& to) {
    const fs::path inside = path.lexically_relative(from);
    if (inside.empty() || *inside.begin() == "..")
        return path;
    return inside == "." ? to : to / inside;
}

bool EntryExistsIn(int folder, const char* name) {
    struct stat info {};
    return ::fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) == 0;
}

// A folder of the prefix made by us is never writable by others, whatever the umask allows.
void MakeFolder(const fs::path& folder, std::error_code& error) {
    if (::mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST)
        error.assign(errno, std::generic_category());
}

// The user database's home folder, for a session without HOME: a fixed stand-in such as /tmp
// would be a folder that any user can make first.
fs::path HomeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    if (const struct passwd* user = ::getpwuid(::getuid()); user && user->pw_dir && *user->pw_dir)
        return user->pw_dir;
    throw HostError(HostErrorNumber::PathNotFound,
                    "Cartivo cannot find your home folder: HOME is not set, and the user "
                    "database names no home for user " +
                        std::to_string(::getuid()) +
                        ".\rSet HOME, or set CARTIVO_PREFIX to the folder where Cartivo keeps "
                        "its drives.");
}

}  // namespace

std::string DosLocation::DosText() const {
    std::string text = std::string(1, drive) + ":\\";
    for (const std::string& component : components)
        text = JoinDosPath(text, component);
    return text;
}

// Absolute at once: DOSBox and the unpacker get paths in the prefix, and they start in other
// working folders.
DriveMap::DriveMap(fs::path prefix) : checkedName_(fs::absolute(prefix).lexically_normal()) {
    CreateDefaultDevices();
    std::error_code error;
    const fs::path working = fs::current_path(error);
    std::optional<DosLocation> start;
    if (!error)
        start = FromNative(working);
    if (start) {
        currentDrive_ = start->drive;
        currentDirectories_[start->drive] = start->components;
    }
}

fs::path DriveMap::DefaultPrefix() {
    if (const char* prefix = std::getenv("CARTIVO_PREFIX"); prefix && *prefix)
        return prefix;
    // A relative XDG_DATA_HOME is invalid and ignored, as the XDG base directories say.
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && fs::path(data).is_absolute()) {
        return fs::path(data) / "cartivo";
    }
    return HomeFolder() / ".local" / "share" / "cartivo";
}

void DriveMap::CreateDefaultDevices() {
    std::error_code error;
    if (!fs::exists(checkedName_, error)) {
        // Nothing is made where another user could swap it; each folder made on the way is
        // ours alone, or the walk below would refuse it.
        fs::path existing = checkedName_.parent_path();
        while (!fs::exists(existing, error) && existing.has_relative_path())
            existing = existing.parent_path();
        OpenTrustedFolder(existing, DrivesRefusal(checkedName_), kFolderAdvice,
                          TrustedEnd::Passage);
        fs::path made;
        for (const fs::path& name : checkedName_) {
            made /= name;
            if (!error && !fs::exists(made, error))
                MakeFolder(made, error);
        }
        if (error)
            ThrowFromErrno(error.value(), "Cannot create the drive folder", checkedName_.string());
    }
    // Checked once, from / down, and from then on reached through this descriptor alone: a
    // name on the way that is renamed or replaced later leads elsewhere, the descriptor not.
    prefixFolder_ = OpenTrustedFolder(checkedName_, DrivesRefusal(checkedName_), kFolderAdvice);
    access_ = PathThrough(prefixFolder_.get(), checkedName_);

    const int prefix = prefixFolder_.get();
    // C: is made whenever it is missing, since the launcher's unpack folder lives there; Z: only
    // with a new dosdevices, so that a user who removed it keeps it removed.
    const bool devicesAreNew = !EntryExistsIn(prefix, "dosdevices");
    if (devicesAreNew && ::mkdirat(prefix, "dosdevices", 0755) != 0 && errno != EEXIST)
        error.assign(errno, std::generic_category());
    const fs::path devices = access_ / "dosdevices";
    if (!error && !EntryExists(devices / "c:")) {
        if ((::mkdirat(prefix, "drive_c", 0755) != 0 && errno != EEXIST) ||
            ::symlink("../drive_c", (devices / "c:").c_str()) != 0)
            error.assign(errno, std::generic_category());
    }
    if (!error && devicesAreNew && ::symlink("/", (devices / "z:").c_str()) != 0)
        error.assign(errno, std::generic_category());
    if (error) {
        ThrowFromErrno(error.value(), "Cannot create the drive folder",
                       (checkedName_ / "dosdevices").string());
    }
    RequireOwnFolder(devices, checkedName_ / "dosdevices");
    std::error_code unready;
    const fs::path rootC = fs::canonical(devices / "c:", unready);
    if (!unready)
        RequireOwnFolder(rootC, rootC);
}

fs::path DriveMap::prefix() const {
    // The folder's name now, which a rename since the check has changed.
    std::error_code error;
    const fs::path now = access_ == checkedName_ ? fs::path() : fs::read_symlink(access_, error);
    return error || !now.is_absolute() ? checkedName_ : now;
}

fs::path DriveMap::NameOf(const fs::path& native) const {
    return access_ == checkedName_ ? native : MovedInto(native, access_, prefix());
}

fs::path DriveMap::EntryOf(char letter) const {
    return NameOf(EntryPath(letter));
}

fs::path DriveMap::EntryPath(char letter) const {
    return access_ / "dosdevices" / (std::string(1, ToLowerAscii(letter)) + ":");
}

std::vector<char> DriveMap::Letters() const {
    std::vector<char> letters;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        if (EntryExists(EntryPath(letter)))
            letters.push_back(letter);
    }
    return letters;
}

fs::path DriveMap::RealRoot(char letter) const {
    letter = ToUpperAscii(letter);
    const fs::path entry = EntryPath(letter);
    const std::string name = std::string(1, letter) + ":";
    if (!EntryExists(entry)) {
        throw HostError(HostErrorNumber::DeviceUnavailable, "Drive " + name + " does not exist");
    }
    std::error_code error;
    fs::path root = fs::canonical(entry, error);
    if (error || !fs::is_directory(root, error)) {
        throw HostError(HostErrorNumber::DeviceUnavailable,
                        "Drive " + name + " is not ready (" + NameOf(entry).string() + ")");
    }
    return root;
}

fs::path DriveMap::DriveRoot(char letter) const {
    const fs::path root = RealRoot(letter);
    // A drive inside the prefix, as C: is, is reached through the checked folder too.
    return access_ == checkedName_ ? root : MovedInto(root, prefix(), access_);
}

std::vector<std::string> DriveMap::CurrentComponents(char letter) const {
    auto it = currentDirectories_.find(letter);
    return it == currentDirectories_.end() ? std::vector<std::string>{} : it->second;
}

DosLocation DriveMap::Resolve(std::string_view dosPath) const {
    const DosPathParts parts = SplitDosPath(dosPath);
    DosLocation location;
    location.drive = parts.drive.value_or(currentDrive_);
    const std::vector<std::string> base =
        parts.rooted ? std::vector<std::string>{} : CurrentComponents(location.drive);
    const std::vector<std::string> wanted = NormalizeComponents(base, parts.components);
    for (std::size_t i = 0; i + 1 < wanted.size(); ++i) {
        if (HasWildcards(wanted[i])) {
            throw HostError(HostErrorNumber::BadFileName, "Bad file name: " + std::string(dosPath));
        }
    }
    // DOS drops a name's trailing blanks, but a native name may end in one ("GAME.BIN "): when
    // the last name as written names such a file, it is that file, not another "GAME.BIN".
    std::string_view written = dosPath.substr(dosPath.find_last_of("\\/:") + 1);
    const bool blankEnded = !parts.components.empty() && written.ends_with(' ') &&
                            !wanted.empty() && written.starts_with(wanted.back());
    fs::path native = DriveRoot(location.drive);
    bool folderExists = true;
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        const std::string& component = wanted[i];
        std::string spelling = component;
        std::optional<std::string> blankSpelling;
        if (folderExists && blankEnded && i + 1 == wanted.size())
            blankSpelling = FindSpelling(native, std::string(written));
        if (blankSpelling) {
            spelling = *blankSpelling;
        } else if (folderExists && !HasWildcards(component)) {
            if (auto found = FindSpelling(native, component)) {
                spelling = *found;
            } else {
                folderExists = false;
            }
        }
        native /= spelling;
        location.components.push_back(spelling);
    }
    location.native = native;
    return location;
}

std::optional<DosLocation> DriveMap::FromNative(const fs::path& folder) const {
    std::error_code error;
    const fs::path real = fs::weakly_canonical(folder, error);
    if (error)
        return std::nullopt;
    std::optional<DosLocation> best;
    std::size_t bestLength = 0;
    for (char letter : Letters()) {
        fs::path root;
        try {
            root = RealRoot(letter);
        } catch (const HostError&) {
            continue;
        }
        auto [rootEnd, realIt] = std::mismatch(root.begin(), root.end(), real.begin(), real.end());
        // A root of "/" iterates as one empty-named element after the slash on some paths.
        const bool isPrefix =
            rootEnd == root.end() || (std::next(rootEnd) == root.end() && rootEnd->empty());
        if (!isPrefix)
            continue;
        const std::size_t length = root.string().size();
        if (best && length <= bestLength)
            continue;
        DosLocation location;
        location.drive = letter;
        for (auto it = realIt; it != real.end(); ++it) {
            if (!it->empty())
                location.components.push_back(it->string());
        }
        location.native = DriveRoot(letter);
        for (const std::string& component : location.components)
            location.native /= component;
        best = location;
        bestLength = length;
    }
    return best;
}

void DriveMap::ChangeDrive(char letter) {
    letter = ToUpperAscii(letter);
    DriveRoot(letter);
    currentDrive_ = letter;
}

void DriveMap::ChangeDirectory(std::string_view dosPath) {
    const DosLocation location = Resolve(dosPath);
    std::error_code error;
    if (!fs::is_directory(location.native, error)) {
        throw HostError(HostErrorNumber::PathNotFound, "Path not found: " + std::string(dosPath));
    }
    currentDirectories_[location.drive] = location.components;
}

DosLocation DriveMap::CurrentLocation() const {
    return CurrentLocationOf(currentDrive_);
}

DosLocation DriveMap::CurrentLocationOf(char letter) const {
    letter = ToUpperAscii(letter);
    DosLocation location;
    location.drive = letter;
    location.components = CurrentComponents(letter);
    fs::path native = DriveRoot(letter);
    for (const std::string& component : location.components)
        native /= component;
    location.native = native;
    return location;
}

}  // namespace cartivo::host
