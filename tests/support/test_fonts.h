// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace cartivo::test {

// Makes the platform's dialog face known to Qt where its offscreen platform finds no fonts of
// its own (Windows under Wine); elsewhere it does nothing. Called once the application is made.
void AddPlatformFonts();

}  // namespace cartivo::test
