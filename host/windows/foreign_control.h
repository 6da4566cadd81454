// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>

namespace cartivo::host {

// Why someone other than the user and the system's own accounts could have written the
// existing file, or put another in its place: they own it or a folder on the way to it (by
// its name, and to what a link there leads to), or an access list lets them write the file
// or replace what a folder holds. Nothing when no one else could, or there is no file.
std::optional<std::string> ForeignControlOf(const std::wstring& native);

}  // namespace cartivo::host
