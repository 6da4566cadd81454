// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cartivo::host {

// Splits a command line as the Windows C runtime does: blanks separate words, double quotes
// group them, backslashes escape quotes. The first word is the program and takes no escapes.
std::vector<std::string> SplitCommandLine(std::string_view commandLine);

// The word as one argument of a command line that SplitCommandLine splits: as it is when it
// holds no blank, tab or double quote, else quoted, with its quotes and the backslashes before
// them escaped as the Windows C runtime reads them.
std::string QuoteWord(std::string_view word);

// What follows the program word, from the blank that ends it: the tail that DOS hands the
// program. The word ends at its first blank outside double quotes.
std::string_view CommandTail(std::string_view commandLine);

// Why DOSBox's shell could not take the text as one command, or nothing when it can.
std::optional<std::string> DosCommandProblem(std::string_view text);

// Codes 0 to 31 and 127.
bool IsControlCharacter(char c);

// The text with each control character shown as ^ and a letter, as DOS echoes it, so that a
// message naming a file shows what its name holds.
std::string VisibleText(std::string_view text);

}  // namespace cartivo::host
