#include <gtest/gtest.h>

#include "command_line.h"

namespace cartivo::host {
namespace {

using Words = std::vector<std::string>;

TEST(SplitCommandLine, SplitsAsTheWindowsRuntimeDoes) {
    struct Case {
        const char* line;
        Words words;
    };
    const Case cases[] = {
        {"genem.exe -frame 2 -nojoy C:\\ROMS\\GAME.BIN",
         {"genem.exe", "-frame", "2", "-nojoy", "C:\\ROMS\\GAME.BIN"}},
        {"genem.exe -frame 2 -nojoy ", {"genem.exe", "-frame", "2", "-nojoy"}},
        {"PKUNZIP C:\\My Roms\\x.zip C:\\CV.TMP",
         {"PKUNZIP", "C:\\My", "Roms\\x.zip", "C:\\CV.TMP"}},
        {"\"C:\\Program Files\\a.exe\" \"b c\" d", {"C:\\Program Files\\a.exe", "b c", "d"}},
        {"a \\\"b\\\" c\\\\\"d e\"", {"a", "\"b\"", "c\\d e"}},
        {"a C:\\dir\\ b", {"a", "C:\\dir\\", "b"}},
        {"   ", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitCommandLine(c.line), c.words) << c.line;
}

}  // namespace
}  // namespace cartivo::host
