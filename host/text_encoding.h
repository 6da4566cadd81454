// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace cartivo::host {

bool IsValidUtf8(std::string_view text);
// Files written by the Windows version hold Windows-1252 text.
std::string Windows1252ToUtf8(std::string_view text);
// A line as the launcher keeps it: UTF-8 as is, anything else taken as Windows-1252.
std::string DecodeLine(std::string_view raw);

}  // namespace cartivo::host
