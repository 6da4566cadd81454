// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>

namespace cartivo::host {

// The longest base and extension of a DOS name.
inline constexpr std::size_t kDosBaseLength = 8;
inline constexpr std::size_t kDosExtensionLength = 3;

// A letter, a digit or one of the punctuation marks that DOS allows in an 8.3 name.
bool IsDosNameCharacter(char c);

// A name that DOS can open as it is: a base of 1 to 8 and an optional extension of up to 3
// name characters, letters in either case.
bool IsShortName(std::string_view name);

// An upper-case 8.3 name: letters folded to their ASCII base (é to E), the characters DOS
// forbids replaced by "_", and DOS device names (CON, NUL, COM1...) changed to "_CON" and the
// like, since DOS opens the device for those. Empty when nothing of the name is left.
std::string ToDosName(std::u32string_view name);

// Whether DOS opens a device for the name, whatever its extension and letter case (NUL.BIN is
// the device NUL).
bool IsDosDeviceName(std::string_view name);

// Hands out DOS names no other holds, with a "~1"-style suffix on a clash. Each suffix length
// keeps its next number per stem, so n clashing names cost n log n, not n squared.
class UniqueNames {
public:
    // A name already in use (any letter case), never handed out.
    void Reserve(std::string_view name);
    // An empty dosName, a name of which nothing was left, gets a bare "~N" name. Throws
    // HostError when every suffix of the stem is taken.
    std::string Take(const std::string& dosName);

private:
    using Stem = std::tuple<std::string, std::string, std::size_t>;  // stem, extension, digits
    std::set<std::string> taken_;
    std::map<Stem, unsigned> next_;
};

}  // namespace cartivo::host
