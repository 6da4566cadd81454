#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace cartivo::host {

// Splits a command line as the Windows C runtime does: blanks separate words, double quotes
// group them, backslashes escape quotes. The first word is the program and takes no escapes.
std::vector<std::string> SplitCommandLine(std::string_view commandLine);

}  // namespace cartivo::host
