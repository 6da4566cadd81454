// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/linux/native_error.h"

#include <cerrno>
#include <cstring>

#include "host/linux/native_file.h"

namespace cartivo::host {

// Turns failed native calls into HostError exceptions whose text names the path, so callers deal
// with the host's error numbers and not with errno. The error is passed in as a value, so a caller
// that cleans up first must save errno before doing so. The other two functions raise the same
// exception for conditions found without an errno.
void ThrowFromErrno(int error, const std::string& what, const std::string& path) {
    // Stays in force for any code the switch does not list, such as EIO.
    HostErrorNumber number = HostErrorNumber::DeviceIoError;
    switch (error) {
        case ENOENT:
            number = HostErrorNumber::FileNotFound;
            break;
        case ENOTDIR:
            number = HostErrorNumber::PathNotFound;
            break;
        case EACCES:
        case EPERM:
        case EROFS:
            number = HostErrorNumber::PermissionDenied;
            break;
        case ENOSPC:
#ifdef EDQUOT  // a POSIX code that not every C++ library defines
        case EDQUOT:
#endif
        case EFBIG:
            number = HostErrorNumber::DiskFull;
            break;
        case EEXIST:
        case ENOTEMPTY:
        case EISDIR:
        case EBUSY:
            number = HostErrorNumber::PathFileAccessError;
            break;
        case ENAMETOOLONG:
        case EINVAL:
            number = HostErrorNumber::BadFileName;
            break;
        default:
            break;
    }
    throw HostError(number, what + " " + path + ": " + std::strerror(error));
}

void RequireFolder(const std::filesystem::path& folder, const std::string& dosPath) {
    // A link to a folder passes; a failed stat counts as no folder.
    if (!IsFolder(folder))
        throw HostError(HostErrorNumber::PathNotFound, "Path not found: " + dosPath);
}

void ThrowReadOnly(const std::string& what, const std::string& dosPath) {
    throw HostError(HostErrorNumber::PermissionDenied, what + " " + dosPath + ": it is read-only");
}

}  // namespace cartivo::host
