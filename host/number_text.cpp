// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/number_text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>

namespace cartivo::host {

namespace {

std::string WithSignPlace(std::string digits) {
    return digits.starts_with('-') ? digits : " " + digits;
}

}  // namespace

std::string NumberToText(int value) {
    return WithSignPlace(std::to_string(value));
}

std::string NumberToText(float value) {
    if (value == 0.0f)
        value = 0.0f;  // no "-0"
    // Plain digits always, as the period wrote them: the reader stops at an exponent's "e".
    std::array<char, 64> buffer{};
    auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::fixed);
    return WithSignPlace(std::string(buffer.data(), error == std::errc{} ? end : buffer.data()));
}

double TextToNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    std::string number;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        number += text[i++];
    bool seenPoint = false;
    bool seenDigit = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            number += c;
            seenDigit = true;
        } else if (c == '.' && !seenPoint) {
            number += c;
            seenPoint = true;
        } else {
            break;
        }
    }
    if (!seenDigit)
        return 0.0;
    // from_chars ignores the locale, which Qt sets from the environment.
    if (number.starts_with('+'))
        number.erase(0, 1);
    double value = 0.0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (error == std::errc::result_out_of_range) {
        // Too large goes to the nearest bound, too small to zero, each keeping its sign.
        const bool negative = number.starts_with('-');
        const bool large = number.find_first_of("123456789") < number.find('.');
        const double magnitude = large ? std::numeric_limits<double>::max() : 0.0;
        return negative ? -magnitude : magnitude;
    }
    return value;
}

}  // namespace cartivo::host
