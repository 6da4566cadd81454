// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <string>

namespace cartivo::ui {

// The launcher's texts (paths the host gives, names it lists) as the windows show them: every
// name that is not UTF-8 read as Windows-1252, as the Windows version wrote it, where Qt would
// put U+FFFD in its place and lose it. The host finds such a name again by that reading.
QString ShownText(const std::string& text);

}  // namespace cartivo::ui
