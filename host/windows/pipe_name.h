// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "host/windows/user_security.h"

namespace cartivo::host {

// Windows paths run to 32767 UTF-16 units; the pipe's name is made from a hash of the path.
constexpr std::size_t kLongestChannelPath = 32767;

// \\.\pipe\cartivo-<the user's identifier>-<a hash of the path>: two users never meet at one
// name, and a long path still makes a short one. Nothing for a path longer than the longest.
std::optional<std::wstring> PipeNameOf(const std::string& path, const Sid& user);

}  // namespace cartivo::host
