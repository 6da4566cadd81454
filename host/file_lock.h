// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <memory>

#include "host/host.h"

namespace cartivo::host {

// Takes the lock on the file, made when missing, for as long as the answer lives; nothing when
// another open of the file holds it, in this process or any other. The lock ends with the
// process however it ends, so a killed Cartivo never leaves one behind. The file is reached by
// `path` and named in messages by `name`, when one is given.
std::unique_ptr<HostLock> TryLockFile(const std::filesystem::path& path,
                                      const std::filesystem::path& name = {});

}  // namespace cartivo::host
