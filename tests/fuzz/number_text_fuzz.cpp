// SPDX-License-Identifier: GPL-3.0-or-later
// Number text as the settings file holds it: text to number to text and back must give the
// same number, whole numbers exactly and single-precision ones within a unit of their last place.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include "host/number_text.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

using cartivo::fuzz::Fail;
using cartivo::host::NumberToText;
using cartivo::host::TextToNumber;

// One blank before a non-negative number, a minus before a negative one, then only digits and
// at most one point: what TextToNumber reads to its end.
void RequireNumberShape(const std::string& text, bool negative) {
    if (text.size() < 2 || text[0] != (negative ? '-' : ' '))
        Fail("\"" + text + "\" has the wrong sign place");
    bool seenPoint = false;
    for (std::size_t i = 1; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '.' && !seenPoint) {
            seenPoint = true;
        } else if (c < '0' || c > '9') {
            Fail("\"" + text + "\" is not plain digits and a point");
        }
    }
}

void CheckWhole(int value) {
    const std::string text = NumberToText(value);
    RequireNumberShape(text, value < 0);
    if (TextToNumber(text) != value)
        Fail(std::to_string(value) + " written as \"" + text + "\" reads back differently");
}

void CheckSingle(float value) {
    if (!std::isfinite(value))
        return;
    const std::string text = NumberToText(value);
    RequireNumberShape(text, value < 0);
    const auto back = static_cast<float>(TextToNumber(text));
    if (back != value && back != std::nextafter(value, back)) {
        Fail("a float written as \"" + text + "\" reads back as " + NumberToText(back));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const double value = TextToNumber(text);
    if (!std::isfinite(value))
        Fail("\"" + std::string(text) + "\" reads as a number that is not finite");

    if (value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max())
        CheckWhole(static_cast<int>(value));
    if (std::fabs(value) <= std::numeric_limits<float>::max())
        CheckSingle(static_cast<float>(value));

    // Every float, not only those that decimal text near the input reaches.
    if (size >= sizeof(float)) {
        float bits = 0;
        std::memcpy(&bits, data, sizeof bits);
        CheckSingle(bits);
    }
    return 0;
}
