// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace cartivo::host {

// One blank before a non-negative number, a minus before a negative one: " 1890", "-120".
std::string NumberToText(int value);
std::string NumberToText(float value);

// Skips leading blanks, then reads a sign, digits and a decimal point up to the first other
// character; no digits give 0. "12abc" gives 12. A number beyond the range of a double gives
// the largest one of its sign.
double TextToNumber(std::string_view text);

}  // namespace cartivo::host
