// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/keys_help.h"

namespace cartivo::ui {

// Builds the box's text as one string, with \r between the lines and none after the last, for
// MainWindow::ShowKeysHelp() to show.
std::string KeysHelpText() {
    return "Genem Keys:\r"
           "Esc  - Quit\r"
           "A - Button A\r"
           "S - Button B\r"
           "D - Button C\r"
           "Cursors keys - Direction keys\r"
           "Enter - Start button\r"
           "F1 - Start Player 1 (GenNew)\r"
           "F2 - Start Player 2 (GenNew)";
}

}  // namespace cartivo::ui
