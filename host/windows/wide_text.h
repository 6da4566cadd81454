// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace cartivo::host {

// Windows takes and gives names in UTF-16; inside, the launcher keeps UTF-8.
std::wstring Utf8ToWide(std::string_view text);
std::string WideToUtf8(std::wstring_view text);

// The text in the system's ANSI code page when each of its characters has a byte there, as
// the Windows version writes its files; else UTF-8, which the reader takes as it is.
std::string ToAnsiOrUtf8(std::string_view utf8);

}  // namespace cartivo::host
