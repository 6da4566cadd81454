// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "host/locks.h"

namespace cartivo::host {

// Takes the lock on the file, made when missing, for as long as the answer lives; nothing when
// another open of the file holds it, in this process or any other. The lock ends with the
// process however it ends, so a killed Cartivo never leaves one behind. The file is reached by
// `path` and named in messages by `name`, when one is given. With a note, the holder writes
// it into the file in place of what it held, for ReadLockNote; without one the file is never
// written.
std::unique_ptr<HostLock> TryLockFile(const std::filesystem::path& path,
                                      const std::filesystem::path& name = {},
                                      std::optional<std::string_view> note = std::nullopt);

// The note that the lock file's holder wrote; nothing when there is none, or it cannot be
// read. Meaningful while the lock is held: the last holder's note stays after it.
std::optional<std::string> ReadLockNote(const std::filesystem::path& path);

}  // namespace cartivo::host
