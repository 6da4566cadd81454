// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "host/host_error.h"

namespace cartivo::host {

// The HostError for a Windows error code, saying what failed on which path and why, in the
// system's words.
[[noreturn]] void ThrowFromWindowsError(unsigned long error, const std::string& what,
                                        const std::string& path);
// The same for GetLastError().
[[noreturn]] void ThrowFromLastError(const std::string& what, const std::string& path);

}  // namespace cartivo::host
