// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/windows/windows_host.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include "host/dos_name.h"
#include "host/dos_path.h"
#include "host/dos_pattern.h"
#include "host/file_lock.h"
#include "host/host_error.h"
#include "host/host_limits.h"
#include "host/text_file_content.h"
#include "host/text_lines.h"
#include "host/unpack_staging.h"
#include "host/windows/foreign_control.h"
#include "host/windows/native_error.h"
#include "host/windows/native_file.h"
#include "host/windows/unique_handle.h"
#include "host/windows/wide_text.h"
#include "host/windows/windows_api.h"
#include "host/windows/windows_task.h"

namespace fs = std::filesystem;

namespace cartivo::host {

namespace {

// Does the host's file and folder work on Windows for callers that speak in DOS paths. Resolve
// turns a path into a WindowsLocation, a drive and its names as the disk spells them, using the
// current drive and the folder remembered for each drive; Native gives the form for the wide
// system calls. Listings come from EntriesOf and are matched here by DOS patterns. WriteTextFile
// writes a file in place, while ReplaceNative fills a temporary file and moves it over the old
// one. System errors are read before cleanup calls can overwrite them.
constexpr DWORD kNoAttributes = INVALID_FILE_ATTRIBUTES;

// 'C' gives "C:\", with the backslash, since "C:" alone means the drive's current folder.
std::wstring RootOf(char drive) {
    return {static_cast<wchar_t>(drive), L':', L'\\'};
}

bool DriveExists(char drive) {
    // The system gives one bit for each letter, with A at bit 0: for C the mask moves down by 2
    // and its lowest bit answers. The letter must be a capital from A to Z.
    return (::GetLogicalDrives() >> (drive - 'A')) & 1u;
}

// A drive that the system knows but that holds nothing to read now: no disc, a folder that
// has gone.
bool DriveReady(char drive) {
    // A letter can be in the system's mask and still have no root to read, so the root's
    // attributes are asked as well as the drive's type.
    const std::wstring root = RootOf(drive);
    return ::GetDriveTypeW(root.c_str()) != DRIVE_NO_ROOT_DIR &&
           ::GetFileAttributesW(root.c_str()) != kNoAttributes;
}

// Existence is asked before readiness, so the message tells a missing letter from a drive with
// nothing in it; both carry the same error number.
void RequireReadyDrive(char drive, const std::string& path) {
    if (!DriveExists(drive))
        throw HostError(HostErrorNumber::DeviceUnavailable, "No such drive: " + path);
    if (!DriveReady(drive))
        throw HostError(HostErrorNumber::DeviceUnavailable, "The drive is not ready: " + path);
}

DWORD AttributesOf(const std::wstring& native) {
    return ::GetFileAttributesW(native.c_str());
}

bool IsFolderAttribute(DWORD attributes) {
    // kNoAttributes has every bit set and would pass the folder test, so it must be ruled out
    // first.
    return attributes != kNoAttributes && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsHiddenEntry(const WIN32_FIND_DATAW& entry) {
    // A leading dot hides a name even when Windows has not marked it hidden. This also keeps the
    // temporary files of ReplaceNative out of listings.
    return entry.cFileName[0] == L'.' || (entry.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN);
}

bool IsFileEntry(const WIN32_FIND_DATAW& entry) {
    // An entry describes a link itself, so a link to a file counts as a file and a link to a
    // folder as a folder.
    return !(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The folder's entries but "." and "..". Windows' own matching of wildcards differs from
// DOS's (it also sees the short names), so every name is listed and matched by the DOS rule.
// An error other than "no such folder" is given in `error`.
std::vector<WIN32_FIND_DATAW> EntriesOf(const std::wstring& folder, DWORD& error) {
    std::vector<WIN32_FIND_DATAW> entries;
    error = ERROR_SUCCESS;
    std::wstring all = folder;
    // "C:\" already ends in a backslash, while "C:\GAMES" needs one to become "C:\GAMES\*".
    if (all.back() != L'\\')
        all += L'\\';
    all += L'*';
    WIN32_FIND_DATAW entry{};
    // FindExInfoBasic leaves out the short names, which the matching by DOS patterns does not use.
    const HANDLE search =
        ::FindFirstFileExW(all.c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) {
        error = ::GetLastError();
        // The root of an empty drive has no "." entry to find, so this code means no entries
        // rather than a failure. ERROR_PATH_NOT_FOUND is passed on to the caller.
        if (error == ERROR_FILE_NOT_FOUND)
            error = ERROR_SUCCESS;
        return entries;
    }
    do {
        const std::wstring_view name = entry.cFileName;
        if (name != L"." && name != L"..")
            entries.push_back(entry);
    } while (::FindNextFileW(search, &entry));
    // Read before FindClose, which may change it. ERROR_NO_MORE_FILES is the normal end; after
    // another error the entries read so far are returned with it.
    const DWORD last = ::GetLastError();
    ::FindClose(search);
    if (last != ERROR_NO_MORE_FILES)
        error = last;
    return entries;
}

// The name as the folder spells it, found by asking for it alone; nothing when it is not
// there.
std::optional<std::string> SpellingIn(const std::wstring& folder, const std::string& name) {
    std::wstring asked = folder;
    if (asked.back() != L'\\')
        asked += L'\\';
    asked += Utf8ToWide(name);
    WIN32_FIND_DATAW entry{};
    // The search ignores case and gives the stored name, so asking for "games" can give "Games".
    const HANDLE search = ::FindFirstFileW(asked.c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE)
        return std::nullopt;
    ::FindClose(search);
    return WideToUtf8(entry.cFileName);
}

// Removes a link, never what its folder holds.
void RemoveLinkAlone(const std::wstring& native, DWORD attributes, const std::string& path) {
    // A link to a folder has the directory attribute and goes with RemoveDirectoryW, a link to a
    // file with DeleteFileW.
    const BOOL removed = (attributes & FILE_ATTRIBUTE_DIRECTORY)
                             ? ::RemoveDirectoryW(native.c_str())
                             : ::DeleteFileW(native.c_str());
    if (!removed)
        ThrowFromLastError("Cannot remove the link", path);
}

void RequireFolder(const std::wstring& native, const std::string& path) {
    // A missing path and a file in the folder's place end in the same error.
    if (!IsFolderAttribute(AttributesOf(native)))
        throw HostError(HostErrorNumber::PathNotFound, "Path not found: " + path);
}

// Asks for the attributes alone and shares reading, writing and deleting, so that files in use by
// others can still be looked at. FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileW open a
// folder. With no further flags a link is followed to its target.
UniqueHandle OpenForLooking(const std::wstring& native, DWORD flags = 0) {
    return UniqueHandle(::CreateFileW(native.c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | flags,
                                      nullptr));
}

// A volume's serial number and a file's index on that volume: two names for one file, by link or
// by hard link, give equal values.
struct FileId {
    DWORD volume = 0;
    DWORD high = 0;
    DWORD low = 0;
    bool operator==(const FileId&) const = default;
};

std::optional<FileId> FileIdOf(const std::wstring& native) {
    const UniqueHandle handle = OpenForLooking(native);
    BY_HANDLE_FILE_INFORMATION info{};
    if (!handle.valid() || !::GetFileInformationByHandle(handle.get(), &info))
        return std::nullopt;
    return FileId{info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
}

std::string Hex(DWORD value) {
    static constexpr char kDigits[] = "0123456789abcdef";
    // Eight digits whatever the value, so 0x1a2b gives "00001a2b" and two numbers written one
    // after the other stay distinct.
    std::string text(8, '0');
    for (int i = 7; i >= 0; --i, value >>= 4)
        text[static_cast<std::size_t>(i)] = kDigits[value & 0xF];
    return text;
}

// The path that a link leads to, or the path itself when it is no link.
std::wstring FinalPath(const std::wstring& native) {
    // A missing file has all bits set and passes this test as a link; opening it then fails, and
    // its path comes back unchanged.
    if (!(AttributesOf(native) & FILE_ATTRIBUTE_REPARSE_POINT))
        return native;
    const UniqueHandle handle = OpenForLooking(native);
    if (!handle.valid())
        return native;
    std::wstring final(MAX_PATH, L'\0');
    DWORD length = ::GetFinalPathNameByHandleW(handle.get(), final.data(),
                                               static_cast<DWORD>(final.size()), VOLUME_NAME_DOS);
    // A buffer that is too small makes the call return the size needed, closing zero included; on
    // success it returns the length without the zero. A path of 300 units first gives 301, and the
    // second call, with room for 301, gives 300.
    if (length >= final.size()) {
        final.resize(length);
        length = ::GetFinalPathNameByHandleW(handle.get(), final.data(),
                                             static_cast<DWORD>(final.size()), VOLUME_NAME_DOS);
    }
    if (length == 0 || length >= final.size())
        return native;
    final.resize(length);
    // The system answers in the form "\\?\C:\GAMES\X.CFG", while the rest of the code works with
    // "C:\GAMES\X.CFG".
    if (final.starts_with(L"\\\\?\\"))
        final.erase(0, 4);
    return final;
}

void WriteWhole(HANDLE file, const std::string& text, const std::string& path) {
    std::size_t done = 0;
    while (done < text.size()) {
        DWORD written = 0;
        // A write takes a 32-bit count, so the text goes in pieces of at most 1 MiB. The count of
        // bytes really written moves the position on, which also covers a short write.
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(text.size() - done, 1 << 20));
        if (!::WriteFile(file, text.data() + done, chunk, &written, nullptr))
            ThrowFromLastError("Cannot write", path);
        done += written;
    }
    // Flushing brings out errors that the system would otherwise hold back until after the write.
    // ReplaceNative relies on this before it gives up the old file.
    if (!::FlushFileBuffers(file))
        ThrowFromLastError("Cannot write", path);
}

std::string AnsiTextOfLines(const std::vector<std::string>& lines, const std::string& path) {
    std::vector<std::string> encoded;
    encoded.reserve(lines.size());
    // Each line is encoded by itself, so a line with a character outside the ANSI code page
    // becomes UTF-8 while its neighbours stay ANSI.
    for (const std::string& line : lines)
        encoded.push_back(ToAnsiOrUtf8(line));
    return TextOfLines(encoded, path);
}

void RequireWritableFile(DWORD attributes, const std::string& path) {
    // A file that is not there yet will be made, so nothing stands against writing it.
    if (attributes == kNoAttributes)
        return;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        throw HostError(HostErrorNumber::PathFileAccessError,
                        "Cannot write " + path +
                            ": it is a folder, and only ordinary files are read or written as "
                            "text");
    }
    if (attributes & FILE_ATTRIBUTE_READONLY) {
        throw HostError(HostErrorNumber::PermissionDenied,
                        "Cannot write " + path + ": it is read-only");
    }
}

void ReplaceNative(const std::wstring& given, const std::string& path,
                   const std::vector<std::string>& lines) {
    // A link keeps its place; the file it leads to gets the new text.
    const std::wstring target = FinalPath(given);
    // The checks and the encoding come before the temporary file is made, so a failure in them
    // leaves nothing to clean up.
    const DWORD attributes = AttributesOf(target);
    RequireWritableFile(attributes, path);
    const std::wstring folder = FolderOf(target);
    RequireFolder(folder, path);
    const std::string text = AnsiTextOfLines(lines, path);
    std::wstring temporary;
    // The tick count is just a starting point that differs from run to run; each name that is
    // taken moves on to the next number.
    for (unsigned attempt = ::GetTickCount();; ++attempt) {
        // The file is made beside its target because the move below may not copy across volumes.
        // For GAME.CFG and the number 0x0012ab34 the name is ".GAME.CFG.12ab34", the last six of
        // the eight digits.
        temporary = folder + (folder.back() == L'\\' ? L"" : L"\\") + L"." + NameOf(target) + L"." +
                    Utf8ToWide(Hex(attempt)).substr(2);
        // CREATE_NEW refuses a name that is taken, so no file of somebody else's is overwritten. A
        // sharing mode of 0 keeps others out until the text is whole.
        UniqueHandle file(::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file.valid()) {
            // Only a taken name is worth another try; a folder that cannot be written to would
            // fail for each number.
            if (::GetLastError() == ERROR_FILE_EXISTS)
                continue;
            ThrowFromLastError("Cannot write", path);
        }
        try {
            WriteWhole(file.get(), text, path);
        } catch (...) {
            // The handle shares nothing, so it must be closed before the file can be deleted. The
            // error that is rethrown was read when it was made, and the deletion cannot change it.
            file = UniqueHandle();
            ::DeleteFileW(temporary.c_str());
            throw;
        }
        // Leaving the loop body closes the handle, without which the move below would meet a file
        // still open.
        break;
    }
    // Moved over the old file only once whole: a failure leaves the old file as it was.
    if (!::MoveFileExW(temporary.c_str(), target.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        // Kept before the deletion, which may set an error of its own.
        const DWORD error = ::GetLastError();
        ::DeleteFileW(temporary.c_str());
        ThrowFromWindowsError(error, "Cannot replace", path);
    }
}

// Removes the folder and all it holds; a link inside goes alone, whatever it leads to.
DWORD RemoveTree(const std::wstring& folder) {
    // Returns a Windows error code instead of throwing, so that the caller can word the message.
    // The first failure ends the work, and what was removed by then stays removed.
    DWORD error = ERROR_SUCCESS;
    for (const WIN32_FIND_DATAW& entry : EntriesOf(folder, error)) {
        const std::wstring native = folder + L"\\" + entry.cFileName;
        // A link to a folder has both attributes, so it must be told apart before the recursion,
        // which would otherwise empty the folder that it leads to.
        const bool link = entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT;
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !link) {
            if (const DWORD failed = RemoveTree(native))
                return failed;
        } else if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            // On a link this takes away the link and leaves its target.
            if (!::RemoveDirectoryW(native.c_str()))
                return ::GetLastError();
        } else if (!::DeleteFileW(native.c_str())) {
            return ::GetLastError();
        }
    }
    // A listing that broke off may have missed entries, so its error is given instead of the one
    // that removing a folder still in use would bring.
    if (error)
        return error;
    return ::RemoveDirectoryW(folder.c_str()) ? ERROR_SUCCESS : ::GetLastError();
}

fs::path DefaultLockFolder() {
    const wchar_t* local = _wgetenv(L"LOCALAPPDATA");
    // A variable that is set but empty is treated like a missing one, or the folder would be made
    // relative to the current one.
    fs::path folder = local && *local ? fs::path(local) : fs::temp_directory_path();
    return folder / L"Cartivo";
}

}  // namespace

std::string WindowsLocation::DosText() const {
    // The braces make a string of these two characters; with parentheses, 'C' would be taken as a
    // count and give 67 colons.
    std::string text{drive, ':'};
    // A root keeps its backslash, "C:\", while C with GAMES and X.BIN gives "C:\GAMES\X.BIN".
    if (components.empty())
        return text + "\\";
    for (const std::string& name : components)
        text += "\\" + name;
    return text;
}

std::wstring WindowsLocation::Native() const {
    return Utf8ToWide(DosText());
}

WindowsHost::WindowsHost(HostSetup setup)
    : lockFolder_(setup.prefix.empty() ? DefaultLockFolder() : std::move(setup.prefix)) {
    // The process's own current folder is the current directory of its drive; every other
    // drive starts at its root.
    std::wstring here(MAX_PATH, L'\0');
    const DWORD length = ::GetCurrentDirectoryW(static_cast<DWORD>(here.size()), here.data());
    // On a buffer that is too small the call returns the size needed, which is no less than the
    // buffer's; such a folder is left aside, as after a failure.
    if (length > 0 && length < here.size()) {
        here.resize(length);
        if (const std::optional<char> drive = DriveLetterOf(WideToUtf8(here))) {
            try {
                // The path is a full one, so the result does not hang on the current drive and
                // folders, which are only being set here.
                const WindowsLocation location = Resolve(WideToUtf8(here));
                currentDrive_ = location.drive;
                currentComponents_[static_cast<std::size_t>(*drive - 'A')] = location.components;
            } catch (const HostError&) {
                // A current folder no DOS path names (a network share) leaves C:\ current.
            }
        }
    }
}

std::unique_ptr<Host> MakeHost(HostSetup setup) {
    return std::make_unique<WindowsHost>(std::move(setup));
}

// Splits the path, puts it on the current folder of its drive unless it starts at the root, and
// looks up each name in turn for its spelling on the disk. The drive must exist and be ready, but
// the names need not exist: callers that need a folder or file check that themselves.
WindowsLocation WindowsHost::Resolve(const std::string& path) const {
    const DosPathParts parts = SplitDosPath(path);
    WindowsLocation location;
    location.drive = parts.drive.value_or(currentDrive_);
    RequireReadyDrive(location.drive, path);
    // Wildcards may stand in the last part only. The test comes before ".." is worked out, so
    // "A*\..\X.BIN" is refused as well.
    for (std::size_t i = 0; i + 1 < parts.components.size(); ++i) {
        if (HasWildcards(parts.components[i]))
            throw HostError(HostErrorNumber::BadFileName, "Bad file name: " + path);
    }
    // Each drive has a current folder of its own: "D:X.BIN" starts from the folder remembered for
    // D, even while C is the current drive.
    const std::vector<std::string> base =
        parts.rooted ? std::vector<std::string>{}
                     : currentComponents_[static_cast<std::size_t>(location.drive - 'A')];
    const std::vector<std::string> names = NormalizeComponents(base, parts.components);
    std::wstring at = RootOf(location.drive);
    // Turns false at the first name that is not there; what follows cannot exist either and is
    // kept as given, without asking the system. In "C:\games\new\x.bin" without a folder "new",
    // "games" may become "GAMES" while the other two stay as typed.
    bool found = true;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const bool last = i + 1 == names.size();
        std::optional<std::string> spelt;
        // A last name with wildcards is a pattern for the caller to match; looked up here, it
        // would be replaced by the first file that fits it.
        if (found && !(last && HasWildcards(names[i])))
            spelt = SpellingIn(at, names[i]);
        found = spelt.has_value();
        location.components.push_back(spelt.value_or(names[i]));
        if (at.back() != L'\\')
            at += L'\\';
        // The next name is looked up in the folder just added, so names are taken strictly from
        // left to right.
        at += Utf8ToWide(location.components.back());
    }
    return location;
}

std::string WindowsHost::FindFirstFile(const std::string& pattern) const {
    if (pattern.empty())
        return {};
    const WindowsLocation location = Resolve(pattern);
    // A root has no last name to use as a pattern.
    if (location.components.empty())
        return {};
    const std::wstring native = location.Native();
    const std::wstring folder = FolderOf(native);
    const std::string& name = location.components.back();
    DWORD error = ERROR_SUCCESS;
    const std::vector<WIN32_FIND_DATAW> entries = EntriesOf(folder, error);
    // A folder that is not there holds no match, which is an empty answer and not an error.
    if (error == ERROR_PATH_NOT_FOUND || error == ERROR_DIRECTORY)
        return {};
    if (error) {
        // A plain name that is a file as spelt is there without a listing.
        if (!HasWildcards(name) && name.front() != '.' && IsOrdinaryFileAt(native))
            return name;
        // The message names the folder that could not be read, without the pattern at its end.
        WindowsLocation shown = location;
        shown.components.pop_back();
        ThrowFromWindowsError(error, "Cannot read the folder", shown.DosText());
    }
    const DosPattern wanted(name);
    std::vector<std::string> names;
    for (const WIN32_FIND_DATAW& entry : entries) {
        const std::string entryName = WideToUtf8(entry.cFileName);
        if (!IsHiddenEntry(entry) && IsFileEntry(entry) && wanted.Matches(entryName))
            names.push_back(entryName);
    }
    if (names.empty())
        return {};
    // The order of the system's listing depends on the file system, so the least name is taken to
    // give a steady answer. The comparison is by bytes: "B.TXT" comes before "a.txt".
    return *std::min_element(names.begin(), names.end());
}

// Deletes the files that match the pattern in the last name, passing over hidden ones and folders.
// It stops at the first file that cannot be deleted, and those deleted before it stay deleted.
void WindowsHost::DeleteFiles(const std::string& pattern) {
    const WindowsLocation location = Resolve(pattern);
    std::size_t deleted = 0;
    if (!location.components.empty()) {
        const std::wstring folder = FolderOf(location.Native());
        const DosPattern wanted(location.components.back());
        DWORD error = ERROR_SUCCESS;
        // EntriesOf has read the whole listing before the first deletion, so deleting does not
        // disturb the search.
        for (const WIN32_FIND_DATAW& entry : EntriesOf(folder, error)) {
            const std::string name = WideToUtf8(entry.cFileName);
            if (IsHiddenEntry(entry) || !IsFileEntry(entry) || !wanted.Matches(name))
                continue;
            // Checked here to give a message that says why, where the system would just deny
            // access.
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_READONLY) {
                throw HostError(
                    HostErrorNumber::PathFileAccessError,
                    "Cannot delete " + name + " (" + pattern + "): the file is read-only");
            }
            // FolderOf keeps the backslash of a root, so "C:\" must not get a second one.
            const std::wstring native =
                folder + (folder.back() == L'\\' ? L"" : L"\\") + entry.cFileName;
            if (!::DeleteFileW(native.c_str()))
                ThrowFromLastError("Cannot delete " + name + " from", pattern);
            ++deleted;
        }
        // A missing folder goes on to the test below and is reported as a file not found.
        if (error && error != ERROR_PATH_NOT_FOUND)
            ThrowFromWindowsError(error, "Cannot read the folder of", pattern);
    }
    if (deleted == 0)
        throw HostError(HostErrorNumber::FileNotFound, "File not found: " + pattern);
}

void WindowsHost::MakeDirectory(const std::string& path) {
    const WindowsLocation location = Resolve(path);
    const std::wstring native = location.Native();
    // A root is there already, and so is a file or link of that name: whatever stands at the path
    // is in the way.
    if (location.components.empty() || AttributesOf(native) != kNoAttributes) {
        throw HostError(HostErrorNumber::PathFileAccessError,
                        "Cannot make folder " + path + ": it already exists");
    }
    // Only the last folder is made; the one that holds it must exist, and its absence is reported
    // as a path not found.
    RequireFolder(FolderOf(native), path);
    if (!::CreateDirectoryW(native.c_str(), nullptr))
        ThrowFromLastError("Cannot make folder", path);
}

void WindowsHost::RemoveDirectory(const std::string& path) {
    const WindowsLocation location = Resolve(path);
    const std::wstring native = location.Native();
    const DWORD attributes = AttributesOf(native);
    // Links come before the folder test, which a link to a file would fail. The link alone is
    // removed, even when the folder behind it is full.
    if (!location.components.empty() && attributes != kNoAttributes &&
        (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        RemoveLinkAlone(native, attributes, path);
        return;
    }
    RequireFolder(native, path);
    if (location.components.empty()) {
        throw HostError(HostErrorNumber::PathFileAccessError,
                        "Cannot remove the root folder " + path);
    }
    if (!::RemoveDirectoryW(native.c_str())) {
        const DWORD error = ::GetLastError();
        // This case gets its own message and error number, while other codes go through the
        // system's wording.
        if (error == ERROR_DIR_NOT_EMPTY) {
            throw HostError(HostErrorNumber::PathFileAccessError,
                            "Cannot remove folder " + path + ": it is not empty");
        }
        ThrowFromWindowsError(error, "Cannot remove folder", path);
    }
}

bool WindowsHost::IsLink(const std::string& path) const {
    const WindowsLocation location = Resolve(path);
    const DWORD attributes = AttributesOf(location.Native());
    // The attributes are those of the link itself, not of its target. A root is not called a link,
    // and a missing path has all bits set and must be ruled out before the test.
    return !location.components.empty() && attributes != kNoAttributes &&
           (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

void WindowsHost::ChangeDrive(const std::string& drive) {
    if (drive.empty())
        return;
    // The first character decides, so "d:\GAMES" changes to D and leaves D's current folder as it
    // was. Empty text changes nothing.
    const std::optional<char> letter = DriveLetter(drive.front());
    // Only the letter must exist; whether the drive can be read is asked when a path on it is
    // resolved.
    if (!letter || !DriveExists(*letter))
        throw HostError(HostErrorNumber::DeviceUnavailable, "No such drive: " + drive);
    currentDrive_ = *letter;
}

void WindowsHost::ChangeDirectory(const std::string& path) {
    const WindowsLocation location = Resolve(path);
    RequireFolder(location.Native(), path);
    // Sets the folder of the drive that the path names, without making that drive current: on C,
    // changing to "D:\GAMES" leaves C current and takes effect for paths on D.
    currentComponents_[static_cast<std::size_t>(location.drive - 'A')] = location.components;
}

std::string WindowsHost::CurrentDirectory() const {
    return WindowsLocation{currentDrive_,
                           currentComponents_[static_cast<std::size_t>(currentDrive_ - 'A')]}
        .DosText();
}

std::vector<DriveInfo> WindowsHost::Drives() const {
    std::vector<DriveInfo> drives;
    const DWORD letters = ::GetLogicalDrives();
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        // The mask has one bit for each letter, as in DriveExists, but is asked for once for the
        // whole list.
        if (!((letters >> (letter - 'A')) & 1u))
            continue;
        DriveInfo drive;
        drive.letter = letter;
        drive.ready = DriveReady(letter);
        wchar_t volume[MAX_PATH + 1] = {};
        const std::wstring root = RootOf(letter);
        // The volume's name is asked only of a drive that is ready. Both a failed call and an
        // empty name leave the label to the fallback below.
        if (drive.ready &&
            ::GetVolumeInformationW(root.c_str(), volume, MAX_PATH + 1, nullptr, nullptr, nullptr,
                                    nullptr, 0) &&
            volume[0]) {
            drive.label = WideToUtf8(volume);
        }
        // Drives without a volume name are told apart by their letters.
        if (drive.label.empty())
            drive.label = std::string("Drive ") + letter;
        drives.push_back(drive);
    }
    return drives;
}

std::string WindowsHost::DirectoryPath(const std::string& path) const {
    // "d:" alone, or with a label after it, names the drive's current directory.
    if (const std::optional<char> drive = DriveLetterOf(path);
        drive && (path.size() == 2 || path[2] == ' ')) {
        // The answer is the folder remembered for that drive. Resolve is passed by, since it would
        // take the label after "d: " for a name.
        RequireReadyDrive(*drive, path);
        return WindowsLocation{*drive, currentComponents_[static_cast<std::size_t>(*drive - 'A')]}
            .DosText();
    }
    const WindowsLocation location = Resolve(path);
    RequireFolder(location.Native(), path);
    return location.DosText();
}

bool WindowsHost::IsDirectory(const std::string& path) const {
    // A bad name or a drive that is not ready throws from Resolve; false means that the path was
    // understood but no folder stands there.
    return IsFolderAttribute(AttributesOf(Resolve(path).Native()));
}

std::vector<std::string> WindowsHost::ListDirectories(const std::string& path) const {
    const WindowsLocation location = Resolve(path);
    const std::wstring native = location.Native();
    RequireFolder(native, path);
    DWORD error = ERROR_SUCCESS;
    std::vector<std::string> names;
    for (const WIN32_FIND_DATAW& entry : EntriesOf(native, error)) {
        if (!IsHiddenEntry(entry) && !IsFileEntry(entry))
            names.push_back(WideToUtf8(entry.cFileName));
    }
    // Names from a listing that broke off are thrown away rather than given as if complete.
    if (error)
        ThrowFromWindowsError(error, "Cannot read folder", path);
    SortIgnoringCase(names);
    return names;
}

std::vector<std::string> WindowsHost::ListFiles(const std::string& path,
                                                const std::string& patterns) const {
    const WindowsLocation location = Resolve(path);
    const std::wstring native = location.Native();
    RequireFolder(native, path);
    const DosPatternList wanted(patterns);
    DWORD error = ERROR_SUCCESS;
    std::vector<std::string> names;
    // Each entry is tested once against the whole list of patterns, so a file that fits two of
    // them is listed once.
    for (const WIN32_FIND_DATAW& entry : EntriesOf(native, error)) {
        std::string name = WideToUtf8(entry.cFileName);
        if (!IsHiddenEntry(entry) && IsFileEntry(entry) && wanted.Matches(name))
            names.push_back(std::move(name));
    }
    if (error)
        ThrowFromWindowsError(error, "Cannot read folder", path);
    SortIgnoringCase(names);
    return names;
}

void WindowsHost::WriteTextFile(const std::string& path, const std::vector<std::string>& lines) {
    const std::wstring native = Resolve(path).Native();
    const DWORD attributes = AttributesOf(native);
    // ReplaceTextFile follows a link to its target, but writing in place refuses one. The test
    // needs the attributes of the link itself, before the file is opened.
    if (attributes != kNoAttributes && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        throw HostError(HostErrorNumber::PathFileAccessError,
                        "Cannot write " + path + ": it is a link, which is not written through");
    }
    RequireWritableFile(attributes, path);
    RequireFolder(FolderOf(native), path);
    // Encoded before the file is opened, so that a throw from here leaves the old text in place.
    const std::string text = AnsiTextOfLines(lines, path);
    // Opened as it is and cut short only then, so that the file keeps its attributes.
    const UniqueHandle file(::CreateFileW(native.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                          OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid())
        ThrowFromLastError("Cannot write", path);
    // A newly opened file is at position 0, so this cuts it to nothing. From here on a failure
    // leaves the file short, which ReplaceTextFile avoids by way of its temporary file.
    if (!::SetEndOfFile(file.get()))
        ThrowFromLastError("Cannot write", path);
    WriteWhole(file.get(), text, path);
}

void WindowsHost::ReplaceTextFile(const std::string& path, const std::vector<std::string>& lines) {
    ReplaceNative(Resolve(path).Native(), path, lines);
}

std::vector<std::string> WindowsHost::ReadTextFile(const std::string& path,
                                                   std::size_t lineLimit) const {
    const std::wstring native = Resolve(path).Native();
    // Asked apart from the file, so that a missing folder is reported as a path not found and a
    // missing file as a file not found.
    RequireFolder(FolderOf(native), path);
    if (IsFolderAttribute(AttributesOf(native))) {
        throw HostError(HostErrorNumber::PathFileAccessError,
                        "Cannot read " + path +
                            ": it is a folder, and only ordinary files are read or written as "
                            "text");
    }
    const UniqueHandle file(::CreateFileW(native.c_str(), GENERIC_READ,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                          nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid())
        ThrowFromLastError("Cannot read", path);
    // Names such as NUL can be opened like files but lead to devices, which may have no end to
    // read to.
    if (::GetFileType(file.get()) != FILE_TYPE_DISK) {
        throw HostError(HostErrorNumber::PathFileAccessError,
                        "Cannot read " + path + ": it is a device, not an ordinary file");
    }
    std::string content;
    char buffer[65536];
    // Reading stops once the content has passed the limit, so at most one buffer more than
    // kTextFileLimit is held, however large the file is.
    while (content.size() <= kTextFileLimit) {
        DWORD read = 0;
        if (!::ReadFile(file.get(), buffer, sizeof buffer, &read, nullptr))
            ThrowFromLastError("Cannot read", path);
        if (read == 0)
            break;
        content.append(buffer, read);
    }
    return LinesOfTextFile(std::move(content), lineLimit, path);
}

Host::Folder WindowsHost::CurrentFolder() const {
    const std::string here = CurrentDirectory();
    return Folder(WideToUtf8(Utf8ToWide(here)), here);
}

void WindowsHost::ReplaceTextFileIn(const Folder& folder, const std::string& name,
                                    const std::vector<std::string>& lines) {
    const std::string path = JoinDosPath(folder.DosText(), name);
    // The name must be a single one inside the folder: a separator, a colon or ".." would lead
    // somewhere else.
    if (name.empty() || name == "." || name == ".." ||
        name.find_first_of("/\\:") != std::string::npos) {
        throw HostError(HostErrorNumber::BadFileName, "Bad file name: " + path);
    }
    // The file is reached through the folder's own reference and not through Resolve, so the
    // current drive and folders play no part. The DOS path above is passed along for the messages.
    std::wstring native = Utf8ToWide(folder.Reference());
    RequireFolder(native, path);
    // The new file takes the name it is moved to, so an existing "Readme.txt" asked for as
    // "README.TXT" keeps its spelling.
    const std::string spelt = SpellingIn(native, name).value_or(name);
    if (native.back() != L'\\')
        native += L'\\';
    ReplaceNative(native + Utf8ToWide(spelt), path, lines);
}

// Deletes the folder's files, then staging folders left in it, and at last the folder itself if
// nothing else remains. A link is removed without touching its target, and a folder that is not
// there counts as done.
void WindowsHost::ClearFolder(const std::string& path) {
    const WindowsLocation location = Resolve(path);
    if (location.components.empty()) {
        throw HostError(HostErrorNumber::PathFileAccessError,
                        "Cannot remove the root folder " + path);
    }
    const std::wstring native = location.Native();
    const DWORD attributes = AttributesOf(native);
    if (attributes == kNoAttributes) {
        // Read at once, since it belongs to the attribute call just made.
        const DWORD error = ::GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            return;
        ThrowFromWindowsError(error, "Cannot clear", path);
    }
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        RemoveLinkAlone(native, attributes, path);
        return;
    }
    RequireFolder(native, path);
    try {
        // DeleteFiles takes a DOS path and passes over folders and hidden files, so what it leaves
        // is looked at below.
        DeleteFiles(JoinDosPath(location.DosText(), "*.*"));
    } catch (const HostError& error) {
        if (error.number() == HostErrorNumber::FileNotFound)
            return;  // no file: nothing done
        throw;
    }
    // An unpacker killed part way leaves its staging folder. The unpacker makes a real
    // folder; a link or a file of that name is someone else's.
    DWORD error = ERROR_SUCCESS;
    bool empty = true;
    for (const WIN32_FIND_DATAW& entry : EntriesOf(native, error)) {
        const bool realFolder = (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                                !(entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
        // Both the name and the kind must fit before a whole tree is removed.
        if (realFolder && IsStagingName(WideToUtf8(entry.cFileName))) {
            if (const DWORD failed = RemoveTree(native + L"\\" + entry.cFileName))
                ThrowFromWindowsError(failed, "Cannot remove the unpacker's staging folder in",
                                      path);
        } else {
            // A hidden file ends here as well: in a folder with ".keep", the other files are gone
            // by now, but the folder stays and the error below is thrown.
            empty = false;
        }
    }
    if (error)
        ThrowFromWindowsError(error, "Cannot read folder", path);
    if (!empty) {
        throw HostError(HostErrorNumber::PathFileAccessError,
                        "Cannot remove folder " + path + ": it is not empty");
    }
    if (!::RemoveDirectoryW(native.c_str()))
        ThrowFromLastError("Cannot remove folder", path);
}

// Answers for paths that do not exist too, since it looks at the drive, the length and the form of
// the names. A path that Resolve refuses gives false instead of an error.
bool WindowsHost::DosCanOpen(const std::string& path) const {
    try {
        const WindowsLocation location = Resolve(path);
        // Z: is DOSBox's own drive, whatever Windows keeps there.
        if (location.drive == 'Z' || location.DosText().size() > kDosPathLimit)
            return false;
        // Every folder on the way must have a short name as well as the file, and none may be a
        // device's name. A root has no names and passes.
        return std::all_of(
            location.components.begin(), location.components.end(),
            [](const std::string& name) { return IsShortName(name) && !IsDosDeviceName(name); });
    } catch (const HostError&) {
        return false;
    }
}

void WindowsHost::LinkOrCopyFile(const std::string& source, const std::string& target) {
    const std::wstring from = Resolve(source).Native();
    const DWORD attributes = AttributesOf(from);
    if (attributes == kNoAttributes)
        ThrowFromLastError("Cannot open", source);
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        throw HostError(HostErrorNumber::PathFileAccessError,
                        "Cannot use " + source + ": it is a folder");
    }
    const std::wstring to = Resolve(target).Native();
    RequireFolder(FolderOf(to), target);
    // Asked first for a clear message. The calls below also refuse a name that is taken, so a file
    // made in between is not overwritten.
    if (AttributesOf(to) != kNoAttributes) {
        throw HostError(HostErrorNumber::PathFileAccessError,
                        "Cannot make " + target + ": it already exists");
    }
    // A hard link is one file under two names, which DOSBox opens as any file; deleting one
    // name leaves the other. Across volumes, a copy.
    if (::CreateHardLinkW(to.c_str(), from.c_str(), nullptr))
        return;
    // TRUE makes the copy fail when the target exists.
    if (!::CopyFileW(from.c_str(), to.c_str(), TRUE))
        ThrowFromLastError("Cannot make", target);
}

bool WindowsHost::SameFile(const std::string& first, const std::string& second) const {
    const std::optional<FileId> a = FileIdOf(Resolve(first).Native());
    const std::optional<FileId> b = FileIdOf(Resolve(second).Native());
    // A path that cannot be opened has no identity, and two such paths do not count as the same
    // file, even when they are spelt alike.
    return a && b && *a == *b;
}

fs::path WindowsHost::LockFile(const std::string& name) const {
    // The name becomes a file name in the lock folder, "setup" giving "setup.lock", so it must not
    // lead out of that folder. Refusing a leading dot covers ".." too.
    if (name.empty() || name.starts_with('.') || name.find_first_of("/\\:") != std::string::npos)
        throw HostError(HostErrorNumber::BadFileName, "Bad lock name: " + name);
    std::error_code error;
    fs::create_directories(lockFolder_, error);
    return lockFolder_ / Utf8ToWide(name + ".lock");
}

std::unique_ptr<HostLock> WindowsHost::TryLock(const std::string& name, const std::string& note) {
    return TryLockFile(LockFile(name), {}, note);
}

std::optional<std::string> WindowsHost::LockNote(const std::string& name) const {
    return ReadLockNote(LockFile(name));
}

std::string WindowsHost::DosPathOfNative(const std::string& nativePath) const {
    const std::wstring given = Utf8ToWide(nativePath);
    // A path given as written ("\\?\") is taken so: made full, it could name another file.
    constexpr std::wstring_view kAsWritten = L"\\\\?\\";
    std::wstring full = given;
    if (!given.starts_with(kAsWritten)) {
        full.assign(MAX_PATH, L'\0');
        // A relative path is completed from the process's own current folder, not from the host's
        // current directory.
        DWORD length = ::GetFullPathNameW(given.c_str(), static_cast<DWORD>(full.size()),
                                          full.data(), nullptr);
        // As in FinalPath, a length that does not fit is the size needed, closing zero included,
        // and the second call has room for it.
        if (length >= full.size()) {
            full.resize(length);
            length = ::GetFullPathNameW(given.c_str(), static_cast<DWORD>(full.size()), full.data(),
                                        nullptr);
        }
        if (length == 0 || length >= full.size())
            ThrowFromLastError("Cannot open", nativePath);
        full.resize(length);
    }
    const DWORD attributes = AttributesOf(full);
    if (attributes == kNoAttributes)
        ThrowFromLastError("Cannot open", nativePath);
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        throw HostError(HostErrorNumber::BadFileName,
                        "Cannot open " + nativePath + ": it is a folder, not a file");
    }
    const std::string text =
        WideToUtf8(full.starts_with(kAsWritten) ? full.substr(kAsWritten.size()) : full);
    // The length is tested first, so the three characters may be read. A share such as
    // "\\server\share\X.BIN" fails at the first one, since a backslash is no drive letter.
    if (text.size() < 3 || !DriveLetter(text[0]) || text[1] != ':' || text[2] != '\\') {
        throw HostError(HostErrorNumber::BadFileName,
                        "Cannot open " + nativePath + ": no drive letter reaches it");
    }
    // Windows drops a dot or blank at a name's end from every path but one given as written:
    // as a DOS path, the name would be another file's.
    for (std::string_view name : SplitNonEmpty(text.substr(3), "\\")) {
        if (name.ends_with('.') || name.ends_with(' ')) {
            throw HostError(HostErrorNumber::BadFileName,
                            "Cannot open " + nativePath +
                                ": a name that ends in a dot or a blank has no DOS path");
        }
    }
    // Whatever Resolve refuses is reported as a bad file name with the path as it was given, not
    // in the form made from it here.
    try {
        return Resolve(text).DosText();
    } catch (const HostError&) {
        throw HostError(HostErrorNumber::BadFileName,
                        "Cannot open " + nativePath + ": DOS cannot name it");
    }
}

std::string WindowsHost::FileIdentity(const std::string& path) const {
    const WindowsLocation location = Resolve(path);
    const std::wstring native = location.Native();
    // Two paths to one file give the same text, whether by a link, a hard link or another
    // spelling. The word in front keeps this form apart from the one for files yet to be made, so
    // a file's identity changes once it exists.
    if (const std::optional<FileId> id = FileIdOf(native))
        return "file " + Hex(id->volume) + "-" + Hex(id->high) + Hex(id->low);
    // A file yet to be made: its folder's identity and its name, as Windows compares names.
    const std::string name = location.components.empty() ? "" : location.components.back();
    const std::optional<FileId> folder = FileIdOf(FolderOf(native));
    // With the folder there, "new.cfg" and "NEW.CFG" in it give the same text, and so does another
    // path to that folder. Without it, the folder's path in capitals takes the place of its
    // identity.
    const std::string folderText =
        folder ? Hex(folder->volume) + "-" + Hex(folder->high) + Hex(folder->low)
               : ToUpperAscii(WideToUtf8(FolderOf(native)));
    return "in " + folderText + " " + ToUpperAscii(name);
}

std::optional<std::string> WindowsHost::ForeignControl(const std::string& path) const {
    return ForeignControlOf(Resolve(path).Native());
}

}  // namespace cartivo::host
