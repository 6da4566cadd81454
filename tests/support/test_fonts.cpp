// SPDX-License-Identifier: GPL-3.0-or-later
// The Linux form: fontconfig gives Qt's offscreen platform the system's fonts.
#include "tests/support/test_fonts.h"

namespace cartivo::test {

void AddPlatformFonts() {}

}  // namespace cartivo::test
