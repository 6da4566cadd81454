// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/linux/linux_host.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <system_error>

#include "host/dos_path.h"
#include "host/dos_pattern.h"
#include "host/host_error.h"
#include "host/linux/file_lock.h"
#include "host/linux/native_file.h"
#include "host/linux/native_spelling.h"
#include "host/linux/unique_fd.h"
#include "host/linux/unpack_staging.h"
#include "host/text_encoding.h"

namespace fs = std::filesystem;

namespace cartivo::host {

namespace {

bool Exists(const fs::path& path, struct stat* info = nullptr) {
    struct stat local {};
    return stat(path.c_str(), info ? info : &local) == 0;
}

bool IsDirectory(const fs::path& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// DOS's read-only attribute is the owner's write bit; it is honoured even for root.
bool IsWriteProtected(const fs::path& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0)
        return false;
    return (info.st_mode & S_IWUSR) == 0 || access(path.c_str(), W_OK) != 0;
}

bool IsHiddenName(const std::string& name) {
    return name.starts_with('.');
}

void RequireFolder(const fs::path& folder, const std::string& dosPath) {
    if (!IsDirectory(folder)) {
        throw HostError(HostErrorNumber::PathNotFound, "Path not found: " + dosPath);
    }
}

void ThrowReadOnly(const std::string& what, const std::string& dosPath) {
    throw HostError(HostErrorNumber::PermissionDenied, what + " " + dosPath + ": it is read-only");
}

// Settings and other text files stay far below this; a larger one is not one of ours, and a
// link to an endless source must not be read until memory runs out.
constexpr std::size_t kTextFileLimit = 4 * 1024 * 1024;

std::string TextFileLimitText() {
    return std::to_string(kTextFileLimit / (1024 * 1024)) + " MiB";
}

// The text of a file, refused when it could not be read back: the writer keeps the reader's
// limit, so what was written is read at the next start.
std::string JoinLines(const std::vector<std::string>& lines, const std::string& dosPath) {
    std::string text;
    for (const std::string& line : lines) {
        if (line.size() + 2 > kTextFileLimit - text.size()) {
            throw HostError(HostErrorNumber::PathFileAccessError,
                            "Cannot write " + dosPath + ": its text would hold more than " +
                                TextFileLimitText() + ", more than a text file is read");
        }
        text += line;
        text += "\r\n";
    }
    return text;
}

std::string KindOf(mode_t mode) {
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a pipe (FIFO)";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "not an ordinary file";
}

void RequireOrdinaryFile(const struct stat& info, const std::string& what,
                         const std::string& dosPath) {
    if (!S_ISREG(info.st_mode)) {
        throw HostError(HostErrorNumber::PathFileAccessError,
                        what + " " + dosPath + ": it is " + KindOf(info.st_mode) +
                            ", and only ordinary files are read or written as text");
    }
}

// Opens a text file only when it is an ordinary file (or a link to one). The first look
// keeps a pipe or device from being opened at all; O_NONBLOCK keeps one that took its place
// meanwhile from blocking, and the second look refuses it.
UniqueFd OpenTextFile(const fs::path& native, int flags, const std::string& what,
                      const std::string& dosPath) {
    struct stat info {};
    if (stat(native.c_str(), &info) == 0)
        RequireOrdinaryFile(info, what, dosPath);
    UniqueFd fd(::open(native.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644));
    if (!fd.valid())
        ThrowFromErrno(errno, what, dosPath);
    if (::fstat(fd.get(), &info) != 0)
        ThrowFromErrno(errno, what, dosPath);
    RequireOrdinaryFile(info, what, dosPath);
    return fd;
}

void Finish(UniqueFd fd, const std::string& dosPath) {
    if (::fsync(fd.get()) != 0)
        ThrowFromErrno(errno, "Cannot write", dosPath);
    if (::close(fd.Release()) != 0)
        ThrowFromErrno(errno, "Cannot write", dosPath);
}

// Rewrites an existing file where it lies, for a folder that takes no new file. The whole new
// length is reserved first, so a full disk fails before a byte of the old text changes.
void RewriteInPlace(const fs::path& native, const std::string& text, const std::string& dosPath) {
    UniqueFd fd = OpenTextFile(native, O_WRONLY, "Cannot write", dosPath);
    const auto length = static_cast<off_t>(text.size());
    if (length > 0) {
        // fallocate itself, not posix_fallocate: the C library's stand-in for a file system
        // without it writes through the file and fails on a descriptor opened for writing.
        const int reserved = ::fallocate(fd.get(), 0, 0, length) == 0 ? 0 : errno;
        if (reserved == EOPNOTSUPP || reserved == EINVAL) {
            throw HostError(HostErrorNumber::PathFileAccessError,
                            "Cannot write " + dosPath +
                                ": its folder takes no new file, so it would have to be "
                                "rewritten in place, and its file system cannot reserve the "
                                "space first; the old text is kept rather than risk losing it");
        }
        if (reserved != 0)
            ThrowFromErrno(reserved, "Cannot write", dosPath);
    }
    if (const int error = WriteAll(fd.get(), text))
        ThrowFromErrno(error, "Cannot write", dosPath);
    if (::ftruncate(fd.get(), length) != 0)
        ThrowFromErrno(errno, "Cannot write", dosPath);
    Finish(std::move(fd), dosPath);
}

}  // namespace

LinuxHost::LinuxHost(HostSetup setup)
    : drives_(setup.prefix.empty() ? DriveMap::DefaultPrefix() : std::move(setup.prefix)),
      starter_(drives_, tasks_, endReports_,
               setup.programFolders ? std::move(*setup.programFolders) : OwnProgramFolders()),
      presenter_(setup.boxes),
      endProgram_(std::move(setup.endProgram)) {}

std::unique_ptr<Host> MakeHost(HostSetup setup) {
    return std::make_unique<LinuxHost>(std::move(setup));
}

fs::path LinuxHost::NativePath(const std::string& dosPath) const {
    return drives_.Resolve(dosPath).native;
}

std::vector<fs::path> LinuxHost::MatchingFiles(const std::string& pattern, bool firstOnly) const {
    const DosLocation location = drives_.Resolve(pattern);
    if (location.components.empty())
        return {};
    const fs::path folder = location.native.parent_path();
    const DosPattern namePattern(location.components.back());
    if (!cartivo::host::IsDirectory(folder))
        return {};

    // Only matching names are sorted: a folder of thousands of files is searched for a few.
    std::vector<std::string> names;
    std::error_code error;
    for (const fs::directory_entry& entry : FolderEntries(folder, error)) {
        std::string name = entry.path().filename().string();
        if (!IsHiddenName(name) && namePattern.Matches(name))
            names.push_back(std::move(name));
    }
    if (error)
        ThrowFromErrno(error.value(), "Cannot read the folder of", pattern);
    std::sort(names.begin(), names.end());

    std::vector<fs::path> matches;
    for (const std::string& name : names) {
        // A link to a file is a file, and so is one whose target is gone, as Windows lists it:
        // deleting it removes the link alone.
        struct stat info {};
        if (stat((folder / name).c_str(), &info) != 0 ? !IsDanglingLink(folder / name)
                                                      : !S_ISREG(info.st_mode))
            continue;
        matches.push_back(folder / name);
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

void LinuxHost::DeleteFiles(const std::string& pattern) {
    const std::vector<fs::path> matches = MatchingFiles(pattern, false);
    if (matches.empty()) {
        throw HostError(HostErrorNumber::FileNotFound, "File not found: " + pattern);
    }
    for (const fs::path& file : matches) {
        // A link's target may be read-only; the link itself goes with its folder's permission.
        if (!cartivo::host::IsLink(file) && IsWriteProtected(file)) {
            throw HostError(HostErrorNumber::PathFileAccessError,
                            "Cannot delete " + file.filename().string() + " (" + pattern +
                                "): the file is read-only");
        }
        if (::unlink(file.c_str()) != 0)
            ThrowFromErrno(errno, "Cannot delete", file.string());
    }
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
    return cartivo::host::IsDirectory(drives_.Resolve(path).native);
}

namespace {

void SortIgnoringCase(std::vector<std::string>& names) {
    std::vector<std::pair<std::string, std::string>> keyed;
    keyed.reserve(names.size());
    for (std::string& name : names)
        keyed.emplace_back(ToUpperAscii(name), std::move(name));
    std::sort(keyed.begin(), keyed.end());
    for (std::size_t i = 0; i < keyed.size(); ++i)
        names[i] = std::move(keyed[i].second);
}

std::vector<DosPattern> SplitPatterns(const std::string& patterns) {
    std::vector<DosPattern> parts;
    std::size_t start = 0;
    while (start <= patterns.size()) {
        std::size_t end = patterns.find(';', start);
        if (end == std::string::npos)
            end = patterns.size();
        if (end > start)
            parts.emplace_back(std::string_view(patterns).substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

}  // namespace

std::vector<std::string> LinuxHost::ListDirectories(const std::string& path) const {
    const DosLocation location = drives_.Resolve(path);
    RequireFolder(location.native, path);
    std::vector<std::string> names;
    std::error_code error;
    for (const fs::directory_entry& entry : FolderEntries(location.native, error)) {
        const std::string name = entry.path().filename().string();
        if (!IsHiddenName(name) && cartivo::host::IsDirectory(entry.path()))
            names.push_back(name);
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
    const std::vector<DosPattern> parts = SplitPatterns(patterns);
    std::vector<std::string> names;
    std::error_code error;
    for (const fs::directory_entry& entry : FolderEntries(location.native, error)) {
        const std::string name = entry.path().filename().string();
        if (IsHiddenName(name))
            continue;
        if (std::none_of(parts.begin(), parts.end(),
                         [&](const DosPattern& part) { return part.Matches(name); })) {
            continue;
        }
        std::error_code typeError;
        if (entry.is_regular_file(typeError))
            names.push_back(name);
    }
    if (error)
        ThrowFromErrno(error.value(), "Cannot read folder", path);
    SortIgnoringCase(names);
    return names;
}

void LinuxHost::WriteTextFile(const std::string& path, const std::vector<std::string>& lines) {
    const DosLocation location = drives_.Resolve(path);
    const fs::path parent = location.native.parent_path();
    RequireFolder(parent, path);
    struct stat info {};
    const bool exists = Exists(location.native, &info);
    if (exists)
        RequireOrdinaryFile(info, "Cannot write", path);
    if (cartivo::host::IsLink(location.native)) {
        throw HostError(HostErrorNumber::PathFileAccessError,
                        "Cannot write " + path +
                            ": it is a symbolic link, and a new file is never written through "
                            "one, which could lead the writing to any file");
    }
    if (exists ? IsWriteProtected(location.native) : IsWriteProtected(parent)) {
        ThrowReadOnly("Cannot write", path);
    }
    const std::string text = JoinLines(lines, path);
    // A link put in the name's place meanwhile is not followed, and a file made meanwhile is
    // not taken for ours.
    UniqueFd fd =
        OpenTextFile(location.native, O_WRONLY | O_NOFOLLOW | (exists ? 0 : O_CREAT | O_EXCL),
                     "Cannot write", path);
    int error = ::ftruncate(fd.get(), 0) == 0 ? 0 : errno;
    if (!error)
        error = WriteAll(fd.get(), text);
    if (!error && ::close(fd.Release()) != 0)
        error = errno;
    if (error) {
        // A file made here and cut short would be read as whole next time: it goes again.
        if (!exists)
            ::unlink(location.native.c_str());
        ThrowFromErrno(error, "Cannot write", path);
    }
}

namespace {

// ReplaceTextFile for a native file; `path` names it in errors.
void ReplaceNativeTextFile(const fs::path& native, const std::string& path,
                           const std::vector<std::string>& lines) {
    RequireFolder(native.parent_path(), path);
    struct stat info {};
    const bool exists = Exists(native, &info);
    if (exists) {
        RequireOrdinaryFile(info, "Cannot write", path);
        if (IsWriteProtected(native))
            ThrowReadOnly("Cannot write", path);
    }

    // A link keeps pointing where it did: the new file goes beside its target.
    std::error_code error;
    const fs::path target = exists ? fs::canonical(native, error) : native;
    if (error)
        ThrowFromErrno(error.value(), "Cannot write", path);
    const fs::path folder = target.parent_path();
    const std::string text = JoinLines(lines, path);

    if (IsWriteProtected(folder)) {
        if (!exists)
            ThrowReadOnly("Cannot write in the folder of", path);
        RewriteInPlace(target, text, path);
        return;
    }

    std::string hidden = target.filename().string();
    hidden.insert(0, 1, '.').append(".XXXXXX");
    std::string temporary = (folder / hidden).string();
    UniqueFd fd(::mkstemp(temporary.data()));
    if (!fd.valid())
        ThrowFromErrno(errno, "Cannot write", path);
    try {
        ::fchmod(fd.get(), exists ? (info.st_mode & 07777) : 0644);
        if (const int error = WriteAll(fd.get(), text))
            ThrowFromErrno(error, "Cannot write", path);
        Finish(std::move(fd), path);
        if (::rename(temporary.c_str(), target.c_str()) != 0) {
            ThrowFromErrno(errno, "Cannot replace", path);
        }
    } catch (...) {
        ::unlink(temporary.c_str());
        throw;
    }
}

}  // namespace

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

void LinuxHost::RemoveUnpackerLeftovers(const std::string& path) {
    const DosLocation location = drives_.Resolve(path);
    RequireFolder(location.native, path);
    std::vector<fs::path> leftovers;
    std::error_code error;
    for (const fs::directory_entry& entry : FolderEntries(location.native, error)) {
        // The unpacker makes a real folder; a link or a file of that name is someone else's.
        struct stat info {};
        if (IsStagingName(entry.path().filename().string()) &&
            ::lstat(entry.path().c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
            leftovers.push_back(entry.path());
        }
    }
    if (error)
        ThrowFromErrno(error.value(), "Cannot read folder", path);
    for (const fs::path& leftover : leftovers) {
        fs::remove_all(leftover, error);
        if (error) {
            ThrowFromErrno(error.value(), "Cannot remove the unpacker's staging folder in", path);
        }
    }
}

std::vector<std::string> LinuxHost::ReadTextFile(const std::string& path,
                                                 std::size_t lineLimit) const {
    const DosLocation location = drives_.Resolve(path);
    RequireFolder(location.native.parent_path(), path);
    UniqueFd fd = OpenTextFile(location.native, O_RDONLY, "Cannot read", path);
    std::string content;
    char buffer[65536];
    while (content.size() <= kTextFileLimit) {
        const ssize_t count = ::read(fd.get(), buffer, sizeof buffer);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            ThrowFromErrno(errno, "Cannot read", path);
        }
        if (count == 0)
            break;
        content.append(buffer, static_cast<std::size_t>(count));
    }
    // Beyond the limit only the lines that end within it are read.
    const bool cut = content.size() > kTextFileLimit;
    if (cut)
        content.resize(kTextFileLimit);
    // Notepad saves "Unicode" text as UTF-16 with a byte-order mark; read as bytes it would
    // give a NUL between every two letters.
    if (const std::optional<Utf16Order> order = Utf16OrderOf(content))
        content = Utf16ToUtf8(std::string_view(content).substr(2), *order);

    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < content.size() && lines.size() < lineLimit) {
        const std::size_t end = content.find_first_of("\r\n", start);
        if (end == std::string::npos) {
            if (!cut)
                lines.push_back(DecodeLine(std::string_view(content).substr(start)));
            break;
        }
        lines.push_back(DecodeLine(std::string_view(content).substr(start, end - start)));
        start = end + 1;
        if (content[end] == '\r' && start < content.size() && content[start] == '\n')
            ++start;
    }
    if (cut && lines.size() < lineLimit) {
        throw HostError(HostErrorNumber::PathFileAccessError,
                        "Cannot read " + path + ": " +
                            (lineLimit == std::numeric_limits<std::size_t>::max()
                                 ? std::string("it holds")
                                 : "its first " + std::to_string(lineLimit) + " lines hold") +
                            " more than " + TextFileLimitText() +
                            ", far more than a text file of settings ever does");
    }
    return lines;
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

void LinuxHost::ReportTaskFailures() {
    for (const std::string& text : endReports_.Take())
        MessageBox(text, box::StopIcon, "DOSBox");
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
    if (EntryExists(to)) {
        throw HostError(HostErrorNumber::PathFileAccessError,
                        "Cannot make " + target + ": it already exists");
    }
    std::error_code error;
    const fs::path real = fs::canonical(from, error);
    if (error)
        ThrowFromErrno(error.value(), "Cannot open", source);
    // DOSBox opens files through the native file system, so it follows a link like any
    // program; a file system without links (FAT, some network shares) gets a copy.
    if (::symlink(real.c_str(), to.c_str()) == 0)
        return;
    if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS)
        ThrowFromErrno(errno, "Cannot make", target);
    if (const int copyError = CopyToNewFile(real, to))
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

std::unique_ptr<HostLock> LinuxHost::TryLock(const std::string& name) {
    if (name.empty() || name.starts_with('.') || name.find('/') != std::string::npos) {
        throw HostError(HostErrorNumber::BadFileName, "Bad lock name: " + name);
    }
    return TryLockFile(drives_.prefix() / (name + ".lock"));
}

int LinuxHost::MessageBox(const std::string& text, int style, const std::string& title) {
    if (presenter_)
        return presenter_->Show(text, style, title);
    // Without a user interface the box goes to the error stream, and only OK is pressed.
    std::string shown = text;
    std::replace(shown.begin(), shown.end(), '\r', '\n');
    std::cerr << title << ": " << shown << '\n';
    return (style & 7) == box::OkCancel ? box::PressedCancel : box::PressedOk;
}

void LinuxHost::EndProgram() {
    if (endProgram_) {
        endProgram_();
        return;
    }
    std::exit(0);
}

}  // namespace cartivo::host
