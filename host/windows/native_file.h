// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace cartivo::host {

// Native Windows paths as the host takes them apart: "C:\GAMES\X.BIN".

// The folder that holds the path's last name; "C:\" for a name at a root.
std::wstring FolderOf(const std::wstring& native);
// The path's last name.
std::wstring NameOf(const std::wstring& native);
// Whether something stands at the path that is no folder.
bool IsOrdinaryFileAt(const std::wstring& native);

}  // namespace cartivo::host
