// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/windows/native_error.h"

#include "host/windows/windows_api.h"

#include "host/windows/wide_text.h"

namespace cartivo::host {

namespace {

// Turns a Windows error code into a thrown HostError. NumberOf groups the codes under the host's
// error numbers, SystemText fetches the system's wording, and ThrowFromWindowsError joins both
// with what was being done and to which path. ThrowFromLastError reads the thread's last error
// first, so it must be called before any other system call can change that value.
HostErrorNumber NumberOf(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
            return HostErrorNumber::FileNotFound;
        case ERROR_PATH_NOT_FOUND:
        case ERROR_DIRECTORY:
            return HostErrorNumber::PathNotFound;
        case ERROR_ACCESS_DENIED:
        case ERROR_WRITE_PROTECT:
            return HostErrorNumber::PermissionDenied;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return HostErrorNumber::DiskFull;
        case ERROR_ALREADY_EXISTS:
        case ERROR_FILE_EXISTS:
        case ERROR_DIR_NOT_EMPTY:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
            return HostErrorNumber::PathFileAccessError;
        case ERROR_INVALID_NAME:
        case ERROR_BAD_PATHNAME:
        case ERROR_FILENAME_EXCED_RANGE:
            return HostErrorNumber::BadFileName;
        case ERROR_NOT_READY:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_UNIT:
            return HostErrorNumber::DeviceUnavailable;
        // A code without a case above still gives a number; its own wording reaches the user
        // through SystemText.
        default:
            return HostErrorNumber::DeviceIoError;
    }
}

std::string SystemText(DWORD error) {
    wchar_t* text = nullptr;
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text and stores its address in
    // the pointer, hence the cast. Inserts stay as "%1", since there are no arguments to fill
    // them.
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring said = length ? std::wstring(text, length) : std::wstring();
    if (text)
        ::LocalFree(text);
    // "Access is denied.\r\n" becomes "Access is denied", fit to end a longer message.
    while (!said.empty() && (said.back() == L'\n' || said.back() == L'\r' || said.back() == L'.'))
        said.pop_back();
    // Some texts name the file through an insert ("%1 is not a valid Win32 application"); the
    // message names it before them.
    for (std::size_t at = said.find(L"%1"); at != std::wstring::npos; at = said.find(L"%1", at))
        said.replace(at, 2, L"the file");
    // An unknown code has no text and is shown by its number.
    if (said.empty())
        return "Windows error " + std::to_string(error);
    return WideToUtf8(said);
}

}  // namespace

void ThrowFromWindowsError(unsigned long error, const std::string& what, const std::string& path) {
    throw HostError(NumberOf(error), what + " " + path + ": " + SystemText(error));
}

void ThrowFromLastError(const std::string& what, const std::string& path) {
    ThrowFromWindowsError(::GetLastError(), what, path);
}

}  // namespace cartivo::host
