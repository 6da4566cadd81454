#include "number_text.h"

#include <array>
#include <charconv>
#include <cmath>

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
    std::array<char, 64> buffer{};
    auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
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
    std::from_chars(number.data(), number.data() + number.size(), value);
    return value;
}

}  // namespace cartivo::host
