// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <string>

#include "host/host_error.h"

namespace cartivo::host {

// Maps an errno from a native call to the nearest host error, naming the path.
[[noreturn]] void ThrowFromErrno(int error, const std::string& what, const std::string& path);

// Refuses a native folder that is not one (or is gone), naming it by its DOS path.
void RequireFolder(const std::filesystem::path& folder, const std::string& dosPath);

[[noreturn]] void ThrowReadOnly(const std::string& what, const std::string& dosPath);

}  // namespace cartivo::host
