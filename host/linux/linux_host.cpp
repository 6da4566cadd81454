// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/linux/linux_host.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <system_error>

#include "host/dos_path.h"
#include "host/dos_pattern.h"
#include "host/file_lock.h"
#include "host/host_error.h"
#include "host/linux/native_error.h"
#include "host/linux/native_file.h"
#include "host/linux/native_spelling.h"
#include "host/linux/text_file.h"
#include "host/linux/trusted_folder.h"
#include "host/posix/unique_fd.h"
#include "host/text_encoding.h"
#include "host/unpack_staging.h"

namespace fs = std::filesystem;

namespace cartivo::host {

namespace {

bool Exists(const fs::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

bool IsHiddenName(const std::string& name) {
    return name.starts_with('.');
}

// Whether the name counts as a file in a search: an ordinary file or a link to one, and a link
// whose target is gone, as Windows lists it: deleting it removes the link alone.
bool IsSearchedFile(const fs::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0)
        return S_ISREG(info.st_mode);
    return IsDanglingLink(path);
}

// The DOS text of the location's first `count` names: with one less than it has, its folder.
std::string DosTextOfFirst(const DosLocation& location, std::size_t count) {
    DosLocation first = location;
    first.components.resize(count);
    return first.DosText();
}

// The folder that holds the location's last name; nothing when there is no such folder. A
// folder that cannot be reached, or one on the way that could not be listed for the spelling
// of the next name, leaves the search without an answer: that throws.
std::optional<fs::path> SearchedFolder(const DosLocation& location) {
    const std::size_t depth = location.components.size() - 1;
    const fs::path folder = location.native.parent_path();
    struct stat info {};
    if (::stat(folder.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode))
            return folder;
        return std::nullopt;
    }
    if (!IsNoSuchName(errno))
        ThrowFromErrno(errno, "Cannot reach the folder", DosTextOfFirst(location, depth));
    fs::path at = folder;
    for (std::size_t i = 0; i < depth; ++i)
        at = at.parent_path();
    for (std::size_t i = 0; i < depth; ++i) {
        const SpellingSearch search = SearchSpelling(at, location.components[i]);
        if (search.error)
            ThrowFromErrno(search.error, "Cannot read the folder", DosTextOfFirst(location, i));
        if (!search.spelling)
            return std::nullopt;
        at /= *search.spelling;
    }
    // Every folder is there, and one leads nowhere: a link whose target is gone.
    return std::nullopt;
}

}  // namespace

LinuxHost::LinuxHost(HostSetup setup)
    : drives_(setup.prefix.empty() ? DriveMap::DefaultPrefix() : std::move(setup.prefix)),
      starter_(drives_, tasks_, endReports_,
               setup.programFolders ? std::move(*setup.programFolders) : OwnProgramFolders()) {
    // The menu entry starts Cartivo in C:\, entered here through the prefix that was checked
    // rather than by a name that its launcher could only take on trust.
    if (const char* inDriveC = std::getenv(kStartInDriveC); inDriveC && *inDriveC) {
        drives_.ChangeDrive('C');
        drives_.ChangeDirectory("C:\\");
        if (::chdir(drives_.CurrentLocation().native.c_str()) != 0)
            ThrowFromErrno(errno, "Cannot start in", "C:\\");
    }
}

std::unique_ptr<Host> MakeHost(HostSetup setup) {
    return std::make_unique<LinuxHost>(std::move(setup));
}

std::vector<fs::path> LinuxHost::MatchingFiles(const std::string& pattern, bool firstOnly) const {
    const DosLocation location = drives_.Resolve(pattern);
    if (location.components.empty())
        return {};
    const std::optional<fs::path> folder = SearchedFolder(location);
    if (!folder)
        return {};
    const std::string folderText = DosTextOfFirst(location, location.components.size() - 1);
    const std::string& name = location.components.back();
    const DosPattern namePattern(name);

    // Only matching names are sorted: a folder of thousands of files is searched for a few.
    std::vector<std::string> names;
    std::error_code error;
    for (FolderEntry& entry : FolderEntries(*folder, error)) {
        if (!IsHiddenName(entry.name) && namePattern.Matches(entry.name))
            names.push_back(std::move(entry.name));
    }
    if (error && !IsNoSuchName(error.value())) {
        // A plain name that is a file as spelt is there without a listing: a folder that may
        // be entered but not read still gives it, though another spelling may come first.
        if (firstOnly && !HasWildcards(name) && !IsHiddenName(name) && namePattern.Matches(name) &&
            IsSearchedFile(*folder / name)) {
            return {*folder / name};
        }
        ThrowFromErrno(error.value(), "Cannot read the folder", folderText);
    }
    std::sort(names.begin(), names.end());

    std::vector<fs::path> matches;
    for (const std::string& match : names) {
        const fs::path path = *folder / match;
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0) {
            if (IsNoSuchName(errno))
                continue;  // gone since the listing
            // Listed but not entered: whether it is a file cannot be told.
            ThrowFromErrno(errno, "Cannot look at", JoinDosPath(folderText, match));
        }
        if (!IsSearchedFile(path))
            continue;
        matches.push_back(path);
        if (firstOnly)
            break;
    }
    return matches;
}

std::string LinuxHost::FindFirstFile(const std::string& pattern) const {
    if (pattern.empty())
        return {};
    const std::vector<fs::path> matches = MatchingFiles(pattern, true);
    return matches.empty() ? std::string() : matches.front().filename().string();
}

std::size_t LinuxHost::DeleteFilesAt(int folder, const DosPattern& pattern,
                                     const std::string& shown) {
    std::error_code error;
    std::vector<std::string> names;
    for (FolderEntry& entry : FolderEntriesAt(folder, error)) {
        if (!IsHiddenName(entry.name) && pattern.Matches(entry.name) &&
            IsFileAt(folder, entry.name))
            names.push_back(std::move(entry.name));
    }
    if (error)
        ThrowFromErrno(error.value(), "Cannot read the folder of", shown);
    for (const std::string& name : names) {
        // A link's target may be read-only; the link itself goes with its folder's permission.
        struct stat info {};
        const bool isLink = ::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                            S_ISLNK(info.st_mode);
        if (!isLink && IsWriteProtectedAt(folder, name)) {
            throw HostError(HostErrorNumber::PathFileAccessError,
                            "Cannot delete " + name + " (" + shown + "): the file is read-only");
        }
        if (::unlinkat(folder, name.c_str(), 0) != 0)
            ThrowFromErrno(errno, "Cannot delete " + name + " from", shown);
    }
    return names.size();
}

void LinuxHost::DeleteFiles(const std::string& pattern) {
    const DosLocation location = drives_.Resolve(pattern);
    std::size_t deleted = 0;
    if (!location.components.empty()) {
        // Listed and deleted through one descriptor: a folder renamed or replaced meanwhile
        // loses nothing.
        const UniqueFd folder(
            ::open(location.native.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (folder.valid())
            deleted = DeleteFilesAt(folder.get(), DosPattern(location.components.back()), pattern);
    }
    if (deleted == 0)
        throw HostError(HostErrorNumber::FileNotFound, "File not found: " + pattern);
}

void LinuxHost::MakeDirectory(const std::string& path) {
    const DosLocation location = drives_.Resolve(path);
    if (Exists(location.native)) {
        throw HostError(HostErrorNumber::PathFileAccessError,
                        "Cannot make folder " + path + ": it already exists");
    }
    const fs::path parent = location.native.parent_path();
    RequireFolder(parent, path);
    if (IsWriteProtected(parent))
        ThrowReadOnly("Cannot make folder in", path);
    if (::mkdir(location.native.c_str(), 0755) != 0) {
        ThrowFromErrno(errno, "Cannot make folder", path);
    }
}

void LinuxHost::RemoveDirectory(const std::string& path) {
    const DosLocation location = drives_.Resolve(path);
    if (!location.components.empty() && cartivo::host::IsLink(location.native)) {
        // As Windows removes a folder link: the link alone, never what its folder holds.
        if (IsWriteProtected(location.native.parent_path()))
            ThrowReadOnly("Cannot remove folder from", path);
        if (::unlink(location.native.c_str()) != 0)
            ThrowFromErrno(errno, "Cannot remove the link", path);
        return;
    }
    RequireFolder(location.native, path);
    if (location.components.empty()) {
        throw HostError(HostErrorNumber::PathFileAccessError,
                        "Cannot remove the root folder " + path);
    }
    std::error_code error;
    if (!fs::is_empty(location.native, error)) {
        throw HostError(HostErrorNumber::PathFileAccessError,
                        "Cannot remove folder " + path + ": it is not empty");
    }
    if (IsWriteProtected(location.native.parent_path())) {
        ThrowReadOnly("Cannot remove folder from", path);
    }
    if (::rmdir(location.native.c_str()) != 0)
        ThrowFromErrno(errno, "Cannot remove folder", path);
}

bool LinuxHost::IsLink(const std::string& path) const {
    const DosLocation location = drives_.Resolve(path);
    return !location.components.empty() && cartivo::host::IsLink(location.native);
}

void LinuxHost::ChangeDrive(const std::string& drive) {
    if (drive.empty())
        return;
    const std::optional<char> letter = DriveLetter(drive.front());
    if (!letter)
        throw HostError(HostErrorNumber::DeviceUnavailable, "No such drive: " + drive);
    drives_.ChangeDrive(*letter);
}

void LinuxHost::ChangeDirectory(const std::string& path) {
    drives_.ChangeDirectory(path);
}

std::string LinuxHost::CurrentDirectory() const {
    return drives_.CurrentLocation().DosText();
}

std::vector<DriveInfo> LinuxHost::Drives() const {
    std::vector<DriveInfo> drives;
    for (char letter : drives_.Letters()) {
        DriveInfo drive;
        drive.letter = letter;
        try {
            const fs::path root = drives_.DriveRoot(letter);
            drive.label = root == "/" ? "/" : root.filename().string();
        } catch (const HostError&) {
            drive.ready = false;
        }
        drives.push_back(drive);
    }
    return drives;
}

std::string LinuxHost::DirectoryPath(const std::string& path) const {
    // "d:" alone, or with a label after it, names the drive's current directory.
    if (const std::optional<char> drive = DriveLetterOf(path);
        drive && (path.size() == 2 || path[2] == ' ')) {
        return drives_.CurrentLocationOf(*drive).DosText();
    }
    const DosLocation location = drives_.Resolve(path);
    RequireFolder(location.native, path);
    return location.DosText();
}

bool LinuxHost::IsDirectory(const std::string& path) const {
    return IsFolder(drives_.Resolve(path).native);
}

std::vector<std::string> LinuxHost::ListDirectories(const std::string& path) const {
    const DosLocation location = drives_.Resolve(path);
    RequireFolder(location.native, path);
    std::vector<std::string> names;
    std::error_code error;
    for (FolderEntry& entry : FolderEntries(location.native, error)) {
        if (!IsHiddenName(entry.name) && IsFolder(location.native, entry))
            names.push_back(std::move(entry.name));
    }
    if (error)
        ThrowFromErrno(error.value(), "Cannot read folder", path);
    SortIgnoringCase(names);
    return names;
}

std::vector<std::string> LinuxHost::ListFiles(const std::string& path,
                                              const std::string& patterns) const {
    const DosLocation location = drives_.Resolve(path);
    RequireFolder(location.native, path);
    const DosPatternList wanted(patterns);
    std::vector<std::string> names;
    std::error_code error;
    for (FolderEntry& entry : FolderEntries(location.native, error)) {
        if (!IsHiddenName(entry.name) && wanted.Matches(entry.name) &&
            IsRegularFile(location.native, entry))
            names.push_back(std::move(entry.name));
    }
    if (error)
        ThrowFromErrno(error.value(), "Cannot read folder", path);
    SortIgnoringCase(names);
    return names;
}

void LinuxHost::WriteTextFile(const std::string& path, const std::vector<std::string>& lines) {
    WriteNativeTextFile(drives_.Resolve(path).native, path, lines);
}

void LinuxHost::ReplaceTextFile(const std::string& path, const std::vector<std::string>& lines) {
    ReplaceNativeTextFile(drives_.Resolve(path).native, path, lines);
}

Host::Folder LinuxHost::CurrentFolder() const {
    const DosLocation here = drives_.CurrentLocation();
    return Folder(here.native.string(), here.DosText());
}

void LinuxHost::ReplaceTextFileIn(const Folder& folder, const std::string& name,
                                  const std::vector<std::string>& lines) {
    const std::string path = JoinDosPath(folder.DosText(), name);
    if (name.empty() || name == "." || name == ".." ||
        name.find_first_of("/\\") != std::string::npos) {
        throw HostError(HostErrorNumber::BadFileName, "Bad file name: " + path);
    }
    const fs::path native(folder.Reference());
    RequireFolder(native, path);
    ReplaceNativeTextFile(native / FindSpelling(native, name).value_or(name), path, lines);
}

void LinuxHost::ClearFolder(const std::string& path) {
    const DosLocation location = drives_.Resolve(path);
    if (location.components.empty()) {
        throw HostError(HostErrorNumber::PathFileAccessError,
                        "Cannot remove the root folder " + path);
    }
    const fs::path parentPath = location.native.parent_path();
    const std::string name = location.native.filename().string();
    const UniqueFd parent(::open(parentPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    struct stat entry {};
    if (!parent.valid() ||
        ::fstatat(parent.get(), name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT)
            return;
        ThrowFromErrno(errno, "Cannot clear", path);
    }
    const auto removeFromParent = [&](int flags, const char* what) {
        if (IsWriteProtected(parentPath))
            ThrowReadOnly("Cannot remove folder from", path);
        if (::unlinkat(parent.get(), name.c_str(), flags) != 0)
            ThrowFromErrno(errno, what, path);
    };
    // As Windows removes a folder link: the link alone, never what its folder holds.
    if (S_ISLNK(entry.st_mode)) {
        removeFromParent(0, "Cannot remove the link");
        return;
    }
    // Everything below goes through this descriptor, opened without following a link: a link
    // put in the folder's place from now on leads nowhere that is cleared.
    const UniqueFd folder(
        ::openat(parent.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder.valid())
        ThrowFromErrno(errno, "Cannot clear", path);
    if (DeleteFilesAt(folder.get(), DosPattern("*.*"), JoinDosPath(path, "*.*")) == 0)
        return;
    // An unpacker killed part way leaves its staging folder, which would keep the folder, and
    // so every later packed Run, from going on. The unpacker makes a real folder; a link or a
    // file of that name is someone else's.
    std::error_code error;
    bool empty = true;
    for (const FolderEntry& left : FolderEntriesAt(folder.get(), error)) {
        struct stat info {};
        if (IsStagingName(left.name) &&
            ::fstatat(folder.get(), left.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISDIR(info.st_mode)) {
            if (const int removed = RemoveTreeAt(folder.get(), left.name))
                ThrowFromErrno(removed, "Cannot remove the unpacker's staging folder in", path);
        } else {
            empty = false;
        }
    }
    if (error)
        ThrowFromErrno(error.value(), "Cannot read folder", path);
    if (!empty) {
        throw HostError(HostErrorNumber::PathFileAccessError,
                        "Cannot remove folder " + path + ": it is not empty");
    }
    removeFromParent(AT_REMOVEDIR, "Cannot remove folder");
}

std::vector<std::string> LinuxHost::ReadTextFile(const std::string& path,
                                                 std::size_t lineLimit) const {
    return ReadNativeTextFile(drives_.Resolve(path).native, path, lineLimit);
}

int LinuxHost::StartProgram(const std::string& commandLine, WindowStyle style, ErrorOutput errors,
                            TaskFollowUp followUp) {
    return starter_.Start(commandLine, style, {errors, followUp});
}

std::optional<TaskEnd> LinuxHost::WaitForTask(int task, std::chrono::milliseconds limit) {
    return tasks_.Wait(task, limit);
}

TaskEnd LinuxHost::StopTask(int task) {
    return tasks_.Stop(task);
}

std::size_t LinuxHost::TaskCount() const {
    return tasks_.KnownCount();
}

std::vector<std::string> LinuxHost::TakeTaskFailures() {
    return endReports_.Take();
}

void LinuxHost::NotifyTaskFailures(std::function<void()> notice) {
    endReports_.SetNotice(std::move(notice));
}

bool LinuxHost::IsDosProgram(const std::string& programPath) const {
    return starter_.IsDosProgram(programPath);
}

bool LinuxHost::DosCanOpen(const std::string& path) const {
    return starter_.DosCanOpen(path);
}

void LinuxHost::LinkOrCopyFile(const std::string& source, const std::string& target) {
    const fs::path from = drives_.Resolve(source).native;
    struct stat info {};
    if (::stat(from.c_str(), &info) != 0)
        ThrowFromErrno(errno, "Cannot open", source);
    if (!S_ISREG(info.st_mode)) {
        throw HostError(HostErrorNumber::PathFileAccessError,
                        "Cannot use " + source + ": it is " + KindOf(info.st_mode));
    }
    const fs::path to = drives_.Resolve(target).native;
    RequireFolder(to.parent_path(), target);
    // What is placed stays in the folder that was asked for, even when a link takes its
    // name meanwhile.
    const UniqueFd folder(
        ::open(to.parent_path().c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder.valid())
        ThrowFromErrno(errno, "Cannot make", target);
    const std::string name = to.filename().string();
    struct stat present {};
    if (::fstatat(folder.get(), name.c_str(), &present, AT_SYMLINK_NOFOLLOW) == 0) {
        throw HostError(HostErrorNumber::PathFileAccessError,
                        "Cannot make " + target + ": it already exists");
    }
    std::error_code error;
    const fs::path real = fs::canonical(from, error);
    if (error)
        ThrowFromErrno(error.value(), "Cannot open", source);
    // DOSBox opens files through the native file system, so it follows a link like any
    // program; a file system without links (FAT, some network shares) gets a copy.
    if (::symlinkat(real.c_str(), folder.get(), name.c_str()) == 0)
        return;
    if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS)
        ThrowFromErrno(errno, "Cannot make", target);
    if (const int copyError = CopyToNewFile(real, folder.get(), name))
        ThrowFromErrno(copyError, "Cannot copy " + source + " to", target);
}

bool LinuxHost::SameFile(const std::string& first, const std::string& second) const {
    struct stat firstInfo {};
    struct stat secondInfo {};
    try {
        if (::stat(drives_.Resolve(first).native.c_str(), &firstInfo) != 0 ||
            ::stat(drives_.Resolve(second).native.c_str(), &secondInfo) != 0)
            return false;
    } catch (const HostError&) {
        return false;  // a path on no drive leads to no file
    }
    return firstInfo.st_dev == secondInfo.st_dev && firstInfo.st_ino == secondInfo.st_ino;
}

std::optional<std::string> LinuxHost::ForeignControl(const std::string& path) const {
    const fs::path native = drives_.Resolve(path).native;
    std::error_code error;
    const fs::path real = fs::canonical(native, error);
    struct stat info {};
    if (error || ::stat(real.c_str(), &info) != 0)
        return std::nullopt;  // no file, nothing to trust
    if (std::optional<std::string> problem = OwnPlaceProblem(real, info))
        return problem;
    // The folders on the way to the name, and to what a link there leads to.
    for (const fs::path& folder : {drives_.NameOf(native).parent_path(), real.parent_path()}) {
        if (std::optional<std::string> problem = WalkTrusted(folder, TrustedEnd::Passage).problem)
            return problem;
    }
    return std::nullopt;
}

fs::path LinuxHost::LockFile(const std::string& name) const {
    if (name.empty() || name.starts_with('.') || name.find('/') != std::string::npos) {
        throw HostError(HostErrorNumber::BadFileName, "Bad lock name: " + name);
    }
    return drives_.InPrefix(name + ".lock");
}

std::unique_ptr<HostLock> LinuxHost::TryLock(const std::string& name, const std::string& note) {
    const fs::path lock = LockFile(name);
    return TryLockFile(lock, drives_.NameOf(lock), note);
}

std::optional<std::string> LinuxHost::LockNote(const std::string& name) const {
    return ReadLockNote(LockFile(name));
}

}  // namespace cartivo::host
