// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "host/host_error.h"

namespace cartivo::host {

// Maps an errno from a native call to the nearest host error, naming the path.
[[noreturn]] void ThrowFromErrno(int error, const std::string& what, const std::string& path);

}  // namespace cartivo::host
