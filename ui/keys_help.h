#pragma once

#include <string>

namespace cartivo::ui {

// The emulator's keys, one a line, as the "Genem keys" box lists them.
std::string KeysHelpText();

inline constexpr int kKeysHelpStyle = 320;  // OK, information icon, second button default

}  // namespace cartivo::ui
