// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace cartivo::host {

// Letter case as DOS knows it: A to Z and a to z, every other byte as it is.
char ToUpperAscii(char c);
std::string ToUpperAscii(std::string_view text);
char ToLowerAscii(char c);
std::string ToLowerAscii(std::string_view text);
bool EqualsIgnoringCase(std::string_view a, std::string_view b);

// Sorts names as a DOS listing shows them: by their upper-case form, and names that differ
// only in letter case by their bytes, so the order never depends on the folder's.
void SortIgnoringCase(std::vector<std::string>& names);

}  // namespace cartivo::host
