// SPDX-License-Identifier: GPL-3.0-or-later
#include "pkunzip/entry_names.h"

#include <array>

#include "host/text_encoding.h"

namespace cartivo::pkunzip {

namespace {

// Code page 437 from 0x80 on, as far as letters go; the rest are signs and box parts.
constexpr char32_t kNoLetter = 0x25A0;
// Indexed by byte minus 0x80, so the 48 entries cover 0x80 to 0xAF: byte 0x81 takes entry 1, 0xFC.
constexpr std::array<char32_t, 48> kCodePage437 = {
    0xC7, 0xFC, 0xE9, 0xE2, 0xE4, 0xE0,   0xE5,   0xE7,  0xEA, 0xEB, 0xE8, 0xEF,
    0xEE, 0xEC, 0xC4, 0xC5, 0xC9, 0xE6,   0xC6,   0xF4,  0xF6, 0xF2, 0xFB, 0xF9,
    0xFF, 0xD6, 0xDC, 0xA2, 0xA3, 0xA5,   0x20A7, 0x192, 0xE1, 0xED, 0xF3, 0xFA,
    0xF1, 0xD1, 0xAA, 0xBA, 0xBF, 0x2310, 0xAC,   0xBD,  0xBC, 0xA1, 0xAB, 0xBB,
};
// Lies past the table's end, so DecodeEntryName tests for it separately.
constexpr unsigned char kCodePage437SharpS = 0xE1;

}  // namespace

std::string LastComponent(std::string_view entryName) {
    // The last separator of either kind counts; a name ending in one gives an empty string.
    const std::size_t slash = entryName.find_last_of("/\\");
    return std::string(slash == std::string_view::npos ? entryName : entryName.substr(slash + 1));
}

std::u32string DecodeEntryName(std::string_view bytes) {
    // UTF-8 goes first because any bytes can be read as code page 437, so that reading could never
    // fail over to this one.
    if (std::optional<std::u32string> text = host::DecodeUtf8(bytes))
        return *text;
    std::u32string text;
    for (char c : bytes) {
        // Where char is signed, a byte from 0x80 on would be negative and pass for ASCII below.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80)
            text += byte;
        else if (byte < 0x80 + kCodePage437.size())
            text += kCodePage437[byte - 0x80];
        else
            text += byte == kCodePage437SharpS ? char32_t{0xDF} : kNoLetter;
    }
    return text;
}

}  // namespace cartivo::pkunzip
