// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "host/command_line.h"

namespace cartivo::host {
namespace {

using Words = std::vector<std::string>;

// Backslashes are plain characters unless a quote follows them. Before a quote each pair gives one
// backslash, and an odd one left over makes the quote part of the word: \"b\" gives "b" with its
// quotes, while c\\"d e" gives c\d e. A line of blanks gives no words.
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

// QuoteWord has to be the inverse of SplitCommandLine. The hard words are the empty one, which
// would vanish without quotes, and a word with blanks that ends in a backslash, which must be
// doubled or it would escape the closing quote.
TEST(QuoteWord, EveryWordComesBackWholeFromTheSplit) {
    const std::string words[] = {
        "C:\\ROMS\\GAME.BIN",
        "D:\\Streets of Rage 2 (USA).bin",
        "tab\there",
        "a \"quoted\" name",
        "ends in a backslash\\",
        "ends\\\\ with two",
        "back\\\\\"slashes\\ \\\"",
        "",
    };
    for (const std::string& word : words) {
        EXPECT_EQ(SplitCommandLine("genem.exe -frame 2 " + QuoteWord(word)),
                  (Words{"genem.exe", "-frame", "2", word}))
            << QuoteWord(word);
    }
    EXPECT_EQ(QuoteWord("C:\\ROMS\\GAME.BIN"), "C:\\ROMS\\GAME.BIN") << "quoted only when needed";
}

TEST(DosCommandProblem, RefusesWhatDosBoxsShellWouldNotTakeAsOneCommand) {
    struct Case {
        std::string text;
        const char* mentions;  // nullptr when the text may go to DOSBox
    };
    // A control character is named by a caret and the character 64 codes away: code 10 becomes ^J,
    // 27 becomes ^[ and 127 becomes ^?. The text with a NUL is built with its length of 13, since
    // a plain literal would end at the NUL.
    const Case cases[] = {
        {"genem.exe -frame 2 -nojoy C:\\ROMS\\GAME.BIN", nullptr},
        {"genem.exe C:\\ROMS\\100%.BIN \"quoted\" ^&!~", nullptr},
        {"", nullptr},
        {"genem.exe C:\\ROMS\\A\nMD C:\\PWNED\n.BIN", "^J (code 10)"},
        {"genem.exe C:\\ROMS\\A\r.BIN", "^M (code 13)"},
        {"genem.exe\t-frame 2", "^I (code 9)"},
        {std::string("genem.exe a\0b", 13), "^@ (code 0)"},
        {"genem.exe \x1b[2J", "^[ (code 27)"},
        {"genem.exe \x7f", "^? (code 127)"},
        {"genem.exe > C:\\OUT.TXT", "redirection"},
        {"genem.exe < IN", "redirection"},
        {"genem.exe a|b", "redirection"},
    };
    for (const Case& c : cases) {
        const std::optional<std::string> problem = DosCommandProblem(c.text);
        if (!c.mentions) {
            // The streamed message is evaluated only when the expectation fails, which is when
            // there is a problem to dereference.
            EXPECT_FALSE(problem) << c.text << ": " << *problem;
            continue;
        }
        ASSERT_TRUE(problem) << VisibleText(c.text);
        EXPECT_NE(problem->find(c.mentions), std::string::npos) << *problem;
    }
    // Bytes of UTF-8 names are not control characters.
    EXPECT_FALSE(DosCommandProblem("genem.exe C:\\ROMS\\Pok\xC3\xA9mon.bin"));
}

// A carriage return and a line feed are shown one by one, so "\r\n" becomes ^M^J, and the two
// bytes of a UTF-8 letter stay as they are.
TEST(VisibleText, ShowsControlCharactersAsDosEchoesThem) {
    EXPECT_EQ(VisibleText("A\nMD C:\\PWNED\r\n.BIN\x7f"), "A^JMD C:\\PWNED^M^J.BIN^?");
    EXPECT_EQ(VisibleText("plain \xC3\xA9"), "plain \xC3\xA9");
}

}  // namespace
}  // namespace cartivo::host
