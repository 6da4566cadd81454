// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/file_lock.h"

#include "host/windows/windows_api.h"

#include "host/windows/native_error.h"
#include "host/windows/unique_handle.h"
#include "host/windows/wide_text.h"

namespace cartivo::host {

namespace {

// Far more than the real path of a settings file; a note is not read beyond it.
constexpr DWORD kLongestNote = 8192;

// LockFileEx belongs to the open handle: it ends when the handle closes, also when the process
// dies, so a killed Cartivo never leaves the lock behind. The handle is not inherited, so no
// started program holds it on after the launcher.
class FileLock final : public HostLock {
public:
    explicit FileLock(UniqueHandle handle) : handle_(std::move(handle)) {}

private:
    UniqueHandle handle_;
};

// Reads and writes go round the lock: the lock is on a byte far beyond any note, so the note
// stays readable to those the lock refuses.
constexpr DWORD kLockedByteHigh = 0x7FFFFFFF;

UniqueHandle OpenLockFile(const std::filesystem::path& path, DWORD access, DWORD creation) {
    // A link in the file's place is opened as the link, and then refused as no file.
    return UniqueHandle(::CreateFileW(
        path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        creation, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
}

bool IsOrdinaryFile(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION info{};
    return ::GetFileType(handle) == FILE_TYPE_DISK && ::GetFileInformationByHandle(handle, &info) &&
           !(info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT));
}

}  // namespace

std::unique_ptr<HostLock> TryLockFile(const std::filesystem::path& path,
                                      const std::filesystem::path& name,
                                      std::optional<std::string_view> note) {
    const std::string file = WideToUtf8((name.empty() ? path : name).wstring());
    // Looked at before it is opened, since a folder is not opened as a file at all; the look at
    // what was opened below is the one that counts.
    const DWORD before = ::GetFileAttributesW(path.c_str());
    if (before != INVALID_FILE_ATTRIBUTES &&
        (before & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))) {
        throw HostError(HostErrorNumber::PathFileAccessError,
                        "Cannot use the lock file " + file + ": it is " +
                            ((before & FILE_ATTRIBUTE_REPARSE_POINT) ? "a link" : "a folder") +
                            ", not an ordinary file.");
    }
    bool writable = note.has_value();
    UniqueHandle handle =
        OpenLockFile(path, GENERIC_READ | (writable ? GENERIC_WRITE : 0), OPEN_ALWAYS);
    // A lock file that cannot be written still locks; it only carries no note.
    if (!handle.valid() && writable && ::GetLastError() == ERROR_ACCESS_DENIED) {
        writable = false;
        handle = OpenLockFile(path, GENERIC_READ, OPEN_ALWAYS);
    }
    if (!handle.valid())
        ThrowFromLastError("Cannot open the lock file", file);
    if (!IsOrdinaryFile(handle.get())) {
        throw HostError(HostErrorNumber::PathFileAccessError,
                        "Cannot use the lock file " + file + ": it is not an ordinary file.");
    }
    OVERLAPPED at{};
    at.OffsetHigh = kLockedByteHigh;
    if (!::LockFileEx(handle.get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                      &at)) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING)
            return nullptr;
        ThrowFromWindowsError(error, "Cannot lock", file);
    }
    // Only into a file of the lock's own: one with another name too is some other file's, which
    // is not cut short for a note. The note is for others' messages: when it cannot be written
    // the lock holds all the same, and they name no holder.
    BY_HANDLE_FILE_INFORMATION info{};
    if (writable && ::GetFileInformationByHandle(handle.get(), &info) && info.nNumberOfLinks == 1) {
        LARGE_INTEGER start{};
        DWORD written = 0;
        if (::SetFilePointerEx(handle.get(), start, nullptr, FILE_BEGIN) &&
            ::SetEndOfFile(handle.get()) && !note->empty()) {
            (void)::WriteFile(handle.get(), note->data(), static_cast<DWORD>(note->size()),
                              &written, nullptr);
        }
    }
    return std::make_unique<FileLock>(std::move(handle));
}

std::optional<std::string> ReadLockNote(const std::filesystem::path& path) {
    const UniqueHandle handle = OpenLockFile(path, GENERIC_READ, OPEN_EXISTING);
    if (!handle.valid() || !IsOrdinaryFile(handle.get()))
        return std::nullopt;
    std::string note(kLongestNote, '\0');
    DWORD read = 0;
    if (!::ReadFile(handle.get(), note.data(), kLongestNote, &read, nullptr))
        return std::nullopt;
    note.resize(read);
    if (note.empty())
        return std::nullopt;
    return note;
}

}  // namespace cartivo::host
