// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace cartivo::host {

// Throws HostError 68 naming what was asked ("Cannot lock X") and why: this platform has no
// host yet.
[[noreturn]] void ThrowNoHost(const std::string& what);

}  // namespace cartivo::host
