#include <gtest/gtest.h>

#include "number_text.h"

namespace cartivo::host {
namespace {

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

TEST(NumberText, TextToNumberReadsUpToTheFirstOtherCharacter) {
    struct Case {
        const char* text;
        double value;
    };
    const Case cases[] = {{"12abc", 12},  {" 7", 7},       {"2.5", 2.5},   {"", 0},
                          {"abc", 0},     {" 1890", 1890}, {"-120", -120}, {"  -3.5x", -3.5},
                          {"1.2.3", 1.2}, {"+4", 4},       {"-", 0},       {".5", 0.5}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(TextToNumber(c.text), c.value) << c.text;
}

}  // namespace
}  // namespace cartivo::host
