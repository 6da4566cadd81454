// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "host/text_encoding.h"

namespace cartivo::host {
namespace {

// Runs tables of byte strings through the text decoders and compares each result with the expected
// one. DecodeUtf8 is the strict judge: it gives code points or nothing, and IsValidUtf8 has to
// reach the same verdict. Windows1252ToUtf8 is the fallback that turns single bytes into UTF-8.
// DecodeLine chooses between the two for a whole line, DecodeNames for each name of a path. The
// tests share no state, so their order does not matter.
TEST(DecodeUtf8, TakesWellFormedTextAndRefusesEveryMalformedSequence) {
    struct Case {
        const char* name;
        std::string bytes;
        // No value means that the bytes are refused, which is not the same as the empty text that
        // the first row expects.
        std::optional<std::u32string> text;
    };
    const Case cases[] = {
        {"empty", "", U""},
        {"ASCII", "Sonic 2.bin", U"Sonic 2.bin"},
        {"two bytes", "Caf\xC3\xA9", U"Caf\u00E9"},
        {"three bytes", "\xE2\x82\xAC", U"\u20AC"},
        {"four bytes", "\xF0\x9F\x8E\xAE", U"\U0001F3AE"},
        {"highest code point", "\xF4\x8F\xBF\xBF", U"\U0010FFFF"},
        {"cut short at the end", "Caf\xC3", std::nullopt},
        {"lone continuation byte", "\x80", std::nullopt},
        {"continuation missing", "\xC3\x28", std::nullopt},
        {"overlong two bytes", "\xC0\x80", std::nullopt},
        {"overlong three bytes", "\xE0\x80\x80", std::nullopt},
        {"overlong four bytes", "\xF0\x80\x80\x80", std::nullopt},
        {"surrogate", "\xED\xA0\x80", std::nullopt},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", std::nullopt},
        {"five-byte lead", "\xF8\x88\x80\x80\x80", std::nullopt},
        {"byte FF", "\xFF", std::nullopt},
        {"Windows-1252 text", "Pok\xE9mon", std::nullopt},
    };
    for (const Case& c : cases) {
        // An optional without a value equals no text at all, so a decoder that handed back the
        // good start "Caf" of a text cut short would fail here.
        EXPECT_EQ(DecodeUtf8(c.bytes), c.text) << c.name;
        // The names of placed images and the lines of text files must agree on what UTF-8 is.
        EXPECT_EQ(IsValidUtf8(c.bytes), c.text.has_value()) << c.name;
    }
}

TEST(Windows1252ToUtf8, GivesEachByteItsCharacter) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string utf8;
    };
    // Bytes from A0 up keep their number as code point: FF is U+00FF, written C3 BF. Between 80
    // and 9F most bytes stand for characters elsewhere, as 80 for U+20AC, which takes three bytes.
    // The last row gives its length because a plain literal would end at the NUL.
    const Case cases[] = {
        {"ASCII", "C:\\SEGA\\GENEM.EXE", "C:\\SEGA\\GENEM.EXE"},
        {"empty", "", ""},
        {"euro sign", "\x80", "\xE2\x82\xAC"},
        {"unused byte keeps its code", "\x81", "\xC2\x81"},
        {"S with caron", "\x8A", "\xC5\xA0"},
        {"last of the high controls", "\x9F", "\xC5\xB8"},
        {"no-break space", "\xA0", "\xC2\xA0"},
        {"e acute", "Pok\xE9mon", "Pok\xC3\xA9mon"},
        {"y diaeresis", "\xFF", "\xC3\xBF"},
        {"control characters stay", std::string("a\0b\x7F", 4), std::string("a\0b\x7F", 4)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Windows1252ToUtf8(c.bytes), c.utf8) << c.name;
        EXPECT_TRUE(IsValidUtf8(Windows1252ToUtf8(c.bytes))) << c.name;
    }
}

TEST(DecodeLine, KeepsUtf8AndTakesAnythingElseAsWindows1252) {
    struct Case {
        const char* name;
        std::string raw;
        std::string line;
    };
    // In the mixed row every byte is converted alone: C3 gives C3 83, A9 gives C2 A9 and E9 gives
    // C3 A9. The literals with 8A are split because a hex escape would otherwise swallow the "e"
    // after it.
    const Case cases[] = {
        {"ASCII", "1 - USA text in game", "1 - USA text in game"},
        {"UTF-8 stays", "D:\\Pok\xC3\xA9mon.md", "D:\\Pok\xC3\xA9mon.md"},
        {"Windows-1252", "D:\\Pok\xE9mon.md", "D:\\Pok\xC3\xA9mon.md"},
        {"S with caron",
         "D:\\\x8A"
         "ega.bin",
         "D:\\\xC5\xA0"
         "ega.bin"},
        // One byte that is not UTF-8 makes the whole line Windows-1252.
        {"mixed", "\xC3\xA9\xE9", "\xC3\x83\xC2\xA9\xC3\xA9"},
        {"cut short", "Caf\xC3", "Caf\xC3\x83"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DecodeLine(c.raw), c.line) << c.name;
    }
}

TEST(DecodeNames, ReadsEachNameOfAPathOnItsOwn) {
    struct Case {
        const char* name;
        std::string raw;
        std::string shown;
    };
    // Taking the whole path as one line would convert the UTF-8 folder a second time because of
    // the one E9 in the file's name. Both slashes separate names, and empty names between them
    // must survive.
    const Case cases[] = {
        {"UTF-8 stays", "D:\\Pok\xC3\xA9mon\\Caf\xC3\xA9.md", "D:\\Pok\xC3\xA9mon\\Caf\xC3\xA9.md"},
        {"a Windows-1252 file in a UTF-8 folder", "Z:\\tmp\\Pok\xC3\xA9mon\\caf\xE9.bin",
         "Z:\\tmp\\Pok\xC3\xA9mon\\caf\xC3\xA9.bin"},
        {"a Windows-1252 folder, slashes too", "/R\xE9tro/Caf\xC3\xA9.md",
         "/R\xC3\xA9tro/Caf\xC3\xA9.md"},
        {"empty names and ends", "\\\\\xE9\\", "\\\\\xC3\xA9\\"},
        {"nothing", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DecodeNames(c.raw), c.shown) << c.name;
    }
}

}  // namespace
}  // namespace cartivo::host
