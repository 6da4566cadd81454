// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <stdexcept>
#include <string>

namespace cartivo::host {

// The error numbers that callers written for the Windows version know.
enum class HostErrorNumber : int {
    BadFileName = 52,
    FileNotFound = 53,
    DeviceIoError = 57,
    DiskFull = 61,
    DeviceUnavailable = 68,
    PermissionDenied = 70,
    PathFileAccessError = 75,
    PathNotFound = 76,
};

class HostError : public std::runtime_error {
public:
    HostError(HostErrorNumber number, const std::string& message)
        : std::runtime_error(message), number_(number) {}

    HostErrorNumber number() const { return number_; }
    int code() const { return static_cast<int>(number_); }

private:
    HostErrorNumber number_;
};

}  // namespace cartivo::host
