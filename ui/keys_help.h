// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "host/desktop.h"

namespace cartivo::ui {

// The emulator's keys, one a line, as the "Genem keys" box lists them.
std::string KeysHelpText();

// The second button is the default although the box has only one.
inline constexpr int kKeysHelpStyle =
    host::box::Ok + host::box::InformationIcon + host::box::SecondButtonDefault;

}  // namespace cartivo::ui
