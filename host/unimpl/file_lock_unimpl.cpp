// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/file_lock.h"
#include "host/unimpl/no_host.h"

namespace fs = std::filesystem;

namespace cartivo::host {

std::unique_ptr<HostLock> TryLockFile(const fs::path& path, const fs::path& name,
                                      std::optional<std::string_view>) {
    ThrowNoHost("Cannot lock " + (name.empty() ? path : name).string());
}

std::optional<std::string> ReadLockNote(const fs::path& path) {
    ThrowNoHost("Cannot read the lock note of " + path.string());
}

}  // namespace cartivo::host
