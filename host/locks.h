// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace cartivo::host {

// Held from the moment it is taken until the object is destroyed.
class HostLock {
public:
    virtual ~HostLock() = default;
};

// Locks by name between launchers on this machine. Every failure throws HostError.
class Locks {
public:
    virtual ~Locks() = default;

    // The lock of the name, shared by every host on this machine that keeps the same drives,
    // in any process; nothing when one of them holds it. Its holder leaves the note there for
    // the others, which LockNote reads.
    virtual std::unique_ptr<HostLock> TryLock(const std::string& name, const std::string& note) = 0;
    // The note that the holder of the lock left, for one to whom TryLock gave nothing; nothing
    // when it left none or it cannot be read.
    virtual std::optional<std::string> LockNote(const std::string& name) const = 0;
};

}  // namespace cartivo::host
