// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/unpack_files.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <random>
#include <utility>

#include "host/windows/unique_handle.h"
#include "host/windows/wide_text.h"
#include "host/windows/windows_api.h"

namespace fs = std::filesystem;

namespace cartivo::host {

namespace {

// The errno that the unpacker's messages name for a Windows error.
int ErrnoOf(DWORD error) {
    switch (error) {
        case ERROR_SUCCESS:
            return 0;
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
            return ENOENT;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
            return EACCES;
        case ERROR_WRITE_PROTECT:
            return EROFS;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return EEXIST;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return ENOSPC;
        // ERROR_DIRECTORY means that the name is there but is no folder, unlike the missing paths
        // above.
        case ERROR_DIRECTORY:
            return ENOTDIR;
        case ERROR_INVALID_NAME:
        case ERROR_BAD_PATHNAME:
            return EINVAL;
        case ERROR_FILENAME_EXCED_RANGE:
            return ENAMETOOLONG;
        default:
            return EIO;
    }
}

// To be called straight after the failed call, before another one replaces the thread's last
// error.
int LastErrno() {
    return ErrnoOf(::GetLastError());
}

}  // namespace

// Empty, since NativeName needs no state to turn a DOS path into a native one.
struct UnpackPaths::Drives {};

UnpackPaths::UnpackPaths() = default;

UnpackPaths::~UnpackPaths() = default;

// The system's own drives: a DOS path is a native one.
fs::path UnpackPaths::NativeName(const std::string& path) const {
    return fs::path(Utf8ToWide(path));
}

namespace {

// The system calls the handler with the request alone: what it notes is reached without one.
std::atomic<bool>& StopAsked() {
    // Atomic because the system runs the console handler on a thread of its own while Requested
    // reads the flag from another.
    static std::atomic<bool> asked{false};
    return asked;
}

BOOL WINAPI HoldStop(DWORD request) {
    // Other requests, such as the console being closed, go on to the next handler.
    if (request != CTRL_C_EVENT && request != CTRL_BREAK_EVENT)
        return FALSE;
    StopAsked() = true;
    // TRUE says that the request is dealt with, which keeps the default handler from ending the
    // process.
    return TRUE;
}

}  // namespace

HeldStopRequests::HeldStopRequests() {
    ::SetConsoleCtrlHandler(HoldStop, TRUE);
}

// Once a stop has been asked for, the answer stays true for the rest of the process: nothing
// clears the flag, and every object of this class reads the same one.
bool HeldStopRequests::Requested() const {
    return StopAsked();
}

// Names reach the system in UTF-16 through the wide calls: there is no character handling to
// change.
struct Utf8Characters::Previous {};

Utf8Characters::Utf8Characters() = default;

Utf8Characters::~Utf8Characters() = default;

HeldFolder::HeldFolder(const fs::path& folder) : path_(folder) {
    // Shared for reading and writing but not for deleting: while it is held, nobody renames
    // the folder or puts a link in its place, so its name keeps reaching it.
    const HANDLE handle =
        ::CreateFileW(folder.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                      FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    // The constructor does not throw; a failure is left in error_ and no handle is kept.
    if (handle == INVALID_HANDLE_VALUE) {
        error_ = LastErrno();
        return;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    // The question is put to the open handle, not to the name again, so the answer is about the
    // very thing that is held. FILE_FLAG_OPEN_REPARSE_POINT opened a link itself rather than its
    // target, which is how a link shows here.
    if (!::GetFileInformationByHandle(handle, &info) ||
        !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        // The info starts as zeros, so a failed query reads as no link and gives ENOTDIR.
        isLink_ = info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT;
        error_ = isLink_ ? ELOOP : ENOTDIR;
        ::CloseHandle(handle);
        return;
    }
    // INVALID_HANDLE_VALUE is -1 as a number, which is why -1 stands for no handle in the
    // destructor.
    handle_ = reinterpret_cast<std::intptr_t>(handle);
}

HeldFolder::~HeldFolder() {
    if (handle_ != -1)
        ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

std::vector<std::string> NamesIn(const fs::path& folder, std::error_code& error) {
    std::vector<std::string> names;
    error.clear();
    WIN32_FIND_DATAW entry{};
    const HANDLE search = ::FindFirstFileW((folder / L"*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) {
        error = std::error_code(LastErrno(), std::generic_category());
        return names;
    }
    do {
        const std::wstring_view name = entry.cFileName;
        if (name != L"." && name != L"..")
            names.push_back(WideToUtf8(name));
    } while (::FindNextFileW(search, &entry));
    // FindNextFileW was the last call made, so this is its error. After a failure the names read
    // so far are returned along with the error.
    if (::GetLastError() != ERROR_NO_MORE_FILES)
        error = std::error_code(LastErrno(), std::generic_category());
    ::FindClose(search);
    return names;
}

// Replaces the X's at the template's end with random letters and digits until a folder of that
// name can be made. The result is empty on failure, with the reason in error.
fs::path MakeUniqueFolder(const fs::path& folder, std::string_view nameTemplate, int& error) {
    static constexpr char kLetters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device seed;
    std::mt19937 random(seed());
    // The array holds 62 characters and a closing zero, so its size is 63 and the last index to
    // pick is 61.
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
    // For "tmpXXXX" the last other character is at 2, so letters are filled in from 3 on. A
    // template of X's alone gives npos + 1, which is 0, and the whole name is random.
    const std::size_t fixed = nameTemplate.find_last_not_of('X') + 1;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name(nameTemplate);
        for (std::size_t i = fixed; i < name.size(); ++i)
            name[i] = kLetters[pick(random)];
        const fs::path made = folder / Utf8ToWide(name);
        // Making the folder is also the test for the name being free, so a folder returned here is
        // new.
        if (::CreateDirectoryW(made.c_str(), nullptr)) {
            error = 0;
            return made;
        }
        // Another name helps only against one that is taken; other errors end the search at once.
        if (::GetLastError() != ERROR_ALREADY_EXISTS) {
            error = LastErrno();
            return {};
        }
    }
    error = EEXIST;
    return {};
}

NewFile::~NewFile() {
    if (handle_ != -1)
        ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

// CREATE_NEW fails with EEXIST when the name is taken. An earlier handle is closed only after the
// new file is open, so a failed call leaves the earlier one in use.
int NewFile::Create(const fs::path& path) {
    const HANDLE handle = ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                        CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return LastErrno();
    if (handle_ != -1)
        ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
    handle_ = reinterpret_cast<std::intptr_t>(handle);
    return 0;
}

// Needs a file opened by Create. Returns 0 or the errno of the first write that fails; what was
// written before it stays in the file.
int NewFile::Write(std::string_view bytes) {
    while (!bytes.empty()) {
        DWORD written = 0;
        // A write takes a 32-bit count, so the bytes go in pieces of at most 1 MiB.
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1 << 20));
        if (!::WriteFile(reinterpret_cast<HANDLE>(handle_), bytes.data(), chunk, &written, nullptr))
            return LastErrno();
        bytes.remove_prefix(written);
    }
    return 0;
}

int NewFile::Close() {
    if (handle_ == -1)
        return 0;
    // The member gives up the handle first, so the destructor cannot close it a second time.
    const HANDLE handle = reinterpret_cast<HANDLE>(std::exchange(handle_, -1));
    const bool flushed = ::FlushFileBuffers(handle);
    // Read before CloseHandle, which may change the last error. The file is closed even when
    // flushing failed.
    const int flushError = flushed ? 0 : LastErrno();
    if (!::CloseHandle(handle))
        return LastErrno();
    return flushError;
}

// Copying is not allowed by the flags, so a move to another volume fails too, and ErrnoOf gives
// EIO for it.
int MoveWithoutReplacing(const fs::path& from, const fs::path& to) {
    // Without MOVEFILE_REPLACE_EXISTING the system refuses a name that is taken, in the one
    // step that moves.
    if (!::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH))
        return LastErrno();
    return 0;
}

}  // namespace cartivo::host
