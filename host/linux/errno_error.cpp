// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/linux/errno_error.h"

#include <cerrno>
#include <cstring>

namespace cartivo::host {

// Throws a HostError for a failed native call: the switch folds several errno codes into one host
// number, so only the system's text in the message still tells them apart.
void ThrowFromErrno(int error, const std::string& what, const std::string& path) {
    // Kept for a code that the switch does not list, such as EIO or EMFILE.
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
        // EINVAL counts as a bad name whichever call gave it.
        case ENAMETOOLONG:
        case EINVAL:
            number = HostErrorNumber::BadFileName;
            break;
        default:
            break;
    }
    // The space and colon are added here: "Cannot lock", "a.lock" and EIO give "Cannot lock
    // a.lock: Input/output error".
    throw HostError(number, what + " " + path + ": " + std::strerror(error));
}

}  // namespace cartivo::host
