// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "host/number_text.h"

namespace cartivo::host {
namespace {

// A number that isn't negative gets a blank where the minus would stand, so 2 gives " 2". Negative
// zero counts as zero and shows no minus.
TEST(NumberText, NumberToTextLeavesRoomForTheSign) {
    EXPECT_EQ(NumberToText(1890), " 1890");
    EXPECT_EQ(NumberToText(-120), "-120");
    EXPECT_EQ(NumberToText(2), " 2");
    EXPECT_EQ(NumberToText(0), " 0");
    EXPECT_EQ(NumberToText(1890.0f), " 1890");
    EXPECT_EQ(NumberToText(-120.0f), "-120");
    EXPECT_EQ(NumberToText(100.0f), " 100");
    EXPECT_EQ(NumberToText(2.5f), " 2.5");
    EXPECT_EQ(NumberToText(-0.0f), " 0");
}

TEST(NumberText, NumbersAreAlwaysWrittenInPlainDigits) {
    struct Case {
        float value;
        const char* text;
    };
    // No exponent appears at either end of the range. The float nearest to 1e20 is
    // 100000002004087734272, and it is written out in full, while 0.0001f keeps its short form.
    const Case cases[] = {{100000.0f, " 100000"},
                          {0.0001f, " 0.0001"},
                          {-1234567.0f, "-1234567"},
                          {1e20f, " 100000002004087734272"},
                          {-0.000015f, "-0.000015"}};
    for (const Case& c : cases) {
        EXPECT_EQ(NumberToText(c.value), c.text);
        // Reading gives a double, so the comparison is made after narrowing it to the float that
        // was written.
        EXPECT_EQ(static_cast<float>(TextToNumber(c.text)), c.value) << c.text;
    }
}

// A 1 with 330 zeros is past the largest double, about 1.8e308, and becomes that bound instead of
// infinity. A 1 after 400 decimal zeros is too small and becomes 0; since -0.0 equals 0.0, the
// sign of that zero isn't tested.
TEST(NumberText, NumbersBeyondADoubleGoToTheNearestBound) {
    const std::string huge = "1" + std::string(330, '0');
    const double largest = std::numeric_limits<double>::max();
    struct Case {
        std::string text;
        double value;
    };
    const Case cases[] = {{huge, largest},
                          {"-" + huge, -largest},
                          {" " + huge + ".5x", largest},
                          {"0." + std::string(400, '0') + "1", 0.0},
                          {"-0." + std::string(400, '0') + "1", 0.0}};
    for (const Case& c : cases)
        EXPECT_EQ(TextToNumber(c.text), c.value) << c.text.substr(0, 12);
}

TEST(NumberText, TextToNumberReadsUpToTheFirstOtherCharacter) {
    struct Case {
        const char* text;
        double value;
    };
    // Leading blanks are skipped and a sign is accepted. "1.2.3" stops at its second point and
    // gives 1.2; "-" has no digits and gives 0, as does empty text.
    const Case cases[] = {{"12abc", 12},  {" 7", 7},       {"2.5", 2.5},   {"", 0},
                          {"abc", 0},     {" 1890", 1890}, {"-120", -120}, {"  -3.5x", -3.5},
                          {"1.2.3", 1.2}, {"+4", 4},       {"-", 0},       {".5", 0.5}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(TextToNumber(c.text), c.value) << c.text;
}

}  // namespace
}  // namespace cartivo::host
