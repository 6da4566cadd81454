// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "host/file_system.h"
#include "host/locks.h"
#include "host/programs.h"

namespace cartivo::host {

// The operating system as the launcher sees it: its files, its programs and its locks, each
// part an interface of its own for whoever needs that part alone. The boxes and the program's
// end are the window's (Desktop), never the platform's.
class Host : public FileSystem, public Programs, public Locks {};

}  // namespace cartivo::host
