// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "host/text_lines.h"

namespace cartivo::host {
namespace {

using Lines = std::vector<std::string>;

// Checks how text is cut into lines or pieces and put together again. SplitLines takes whatever
// line ends it meets and decodes the lines, a limit caps their number, and UnendedLine::Drop
// leaves out a last line that has no end. SplitNonEmpty cuts at given characters, and JoinLines
// must write what SplitLines reads back unchanged.
TEST(SplitLines, EndsLinesAsEveryEditorWritesThem) {
    struct Case {
        const char* name;
        std::string text;
        Lines lines;
    };
    // CR LF is one end, but LF CR is two: in "one\n\rtwo" the LF ends "one", the CR ends an empty
    // line, and "two" is the rest. A line end at the very end of the text starts no further line.
    const Case cases[] = {
        {"CR LF", "C:\\GENEM.EXE\r\n-l1\r\n", {"C:\\GENEM.EXE", "-l1"}},
        {"LF", "one\ntwo\n", {"one", "two"}},
        {"lone CR", "one\rtwo\r", {"one", "two"}},
        {"mixed", "one\r\ntwo\nthree\rfour", {"one", "two", "three", "four"}},
        {"no line end at the end", "one\r\ntwo", {"one", "two"}},
        {"empty lines kept", "\r\n\n\r", {"", "", ""}},
        {"LF CR is two line ends", "one\n\rtwo", {"one", "", "two"}},
        {"empty text", "", {}},
        {"Windows-1252 decoded", "Pok\xE9mon\r\n", {"Pok\xC3\xA9mon"}},
        {"UTF-8 kept", "Pok\xC3\xA9mon\r\n", {"Pok\xC3\xA9mon"}},
        {"blanks kept", "  a b  \r\n", {"  a b  "}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitLines(c.text), c.lines) << c.name;
}

TEST(SplitLines, GivesNoMoreThanTheLimit) {
    // The limit counts from the start, so "three" is left out. A higher limit adds nothing, and a
    // limit of 0 gives no lines.
    EXPECT_EQ(SplitLines("one\r\ntwo\r\nthree", 2), (Lines{"one", "two"}));
    EXPECT_EQ(SplitLines("one\r\ntwo", 5), (Lines{"one", "two"}));
    EXPECT_EQ(SplitLines("one\r\ntwo", 0), Lines{});
}

TEST(SplitLines, ATextCutShortLosesOnlyItsUnendedLastLine) {
    EXPECT_EQ(SplitLines("one\r\ntwo\r\nthr", 10, UnendedLine::Drop), (Lines{"one", "two"}));
    EXPECT_EQ(SplitLines("one\r\ntwo\r\n", 10, UnendedLine::Drop), (Lines{"one", "two"}));
    // A lone CR at the cut already ends its line, so "two" stays.
    EXPECT_EQ(SplitLines("one\r\ntwo\r", 10, UnendedLine::Drop), (Lines{"one", "two"}));
    EXPECT_EQ(SplitLines("one", 10, UnendedLine::Drop), Lines{});
}

TEST(SplitNonEmpty, GivesThePiecesBetweenAnySeparatorAndLeavesOutEmptyOnes) {
    using Pieces = std::vector<std::string_view>;
    struct Case {
        std::string_view text;
        std::string_view separators;
        Pieces pieces;
    };
    // The separators are a set of characters, not one string: CR LF is two separators, and the
    // empty piece between them is left out.
    const Case cases[] = {
        {"/usr/bin:/bin", ":", {"/usr/bin", "/bin"}},
        {"::/bin::", ":", {"/bin"}},
        {"", ":", {}},
        {"one\r\ntwo\rthree\n", "\r\n", {"one", "two", "three"}},
        {"no separator", ":", {"no separator"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(host::SplitNonEmpty(c.text, c.separators), c.pieces) << c.text;
}

TEST(JoinLines, EndsEveryLineWithCrLfAndSplitsBack) {
    // A list with one empty line becomes a single CR LF and the empty list becomes no text, so
    // both come back as they were.
    const Lines cases[] = {
        {"C:\\SEGA\\GENESIS\\GENEM.EXE", "", "-l1 -s"},
        {""},
        {},
    };
    EXPECT_EQ(JoinLines({"a", "", "b"}), "a\r\n\r\nb\r\n");
    EXPECT_EQ(JoinLines({}), "");
    for (const Lines& lines : cases)
        EXPECT_EQ(SplitLines(JoinLines(lines)), lines);
}

}  // namespace
}  // namespace cartivo::host
