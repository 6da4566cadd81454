// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstddef>
#include <string>

namespace cartivo::host {

// Settings and other text files stay far below this; a larger one is not one of ours, and a
// link to an endless source must not be read until memory runs out.
inline constexpr std::size_t kTextFileLimit = std::size_t{4} * 1024 * 1024;

inline std::string TextFileLimitText() {
    return std::to_string(kTextFileLimit / (std::size_t{1024} * 1024)) + " MiB";
}

// The longest full path, drive and backslashes included, that a DOS program in DOSBox 0.74
// opens: found by trying, 80 characters open, 82 never do (81 only when given whole).
inline constexpr std::size_t kDosPathLimit = 80;

// The last bytes of a started program's error output that its end keeps, since what a
// program writes has no bound.
inline constexpr std::size_t kErrorTailBytes = 4096;

// What a program's name without an extension is tried with, in this order, as DOS does.
inline constexpr std::array<const char*, 3> kDosProgramExtensions = {".COM", ".EXE", ".BAT"};

}  // namespace cartivo::host
