// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/text_encoding.h"

#include <array>
#include <cstdint>

namespace cartivo::host {

namespace {

// Code points of bytes 0x80 to 0x9F in Windows-1252; the five unused bytes map to themselves.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Appends the character to `out` in UTF-8.
void AppendAsUtf8(std::string& out, char32_t code) {
    // Expects a code up to 0x10FFFF and does not check for surrogates; Utf16ToUtf8 replaces lone
    // ones before it calls.
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        // U+00E9 gives C3 A9: the upper bits 3 go into the lead byte, the lower six, 0x29, into
        // the second.
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        // U+20AC gives E2 82 AC, from the parts 0x2, 0x02 and 0x2C.
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// Written by Utf16ToUtf8 in place of a surrogate without its partner.
constexpr char32_t kReplacement = 0xFFFD;

struct Utf8Character {
    char32_t code;
    std::size_t length;  // in bytes
};

// The character whose UTF-8 sequence starts at `at`, or nothing when the sequence is malformed:
// cut short, overlong, a surrogate or beyond U+10FFFF.
std::optional<Utf8Character> ReadUtf8Character(std::string_view bytes, std::size_t at) {
    // `at` must lie inside the bytes. The unsigned type matters, as a plain char may be negative
    // from 0x80 on and would then pass for ASCII below.
    const auto lead = static_cast<std::uint8_t>(bytes[at]);
    std::size_t length = 0;
    char32_t code = 0;
    // The smallest code that needs a sequence of this length; anything below it is overlong.
    char32_t least = 0;
    if (lead < 0x80)
        return Utf8Character{lead, 1};
    if ((lead & 0xE0) == 0xC0) {
        length = 2, code = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, code = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, code = lead & 0x07, least = 0x10000;
    } else {
        // A continuation byte, 80 to BF, or one from F8 up cannot start a character.
        return std::nullopt;
    }
    // Makes every bytes[at + k] below a valid access.
    if (length > bytes.size() - at)
        return std::nullopt;
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<std::uint8_t>(bytes[at + k]);
        if ((next & 0xC0) != 0x80)
            return std::nullopt;
        // Each byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        code = (code << 6) | (next & 0x3F);
    }
    // The bit patterns alone let these through: C0 AF would be an overlong "/", ED A0 80 the
    // surrogate D800, and F4 90 80 80 the code 0x110000.
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return std::nullopt;
    return Utf8Character{code, length};
}

}  // namespace

// Steps from character to character by their lengths and stops at the first malformed one. Empty
// text is valid.
bool IsValidUtf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const std::optional<Utf8Character> character = ReadUtf8Character(text, at);
        if (!character)
            return false;
        at += character->length;
    }
    return true;
}

// One malformed sequence gives up the whole text, with no partial result. Empty input gives an
// empty string, not nothing.
std::optional<std::u32string> DecodeUtf8(std::string_view bytes) {
    std::u32string text;
    for (std::size_t at = 0; at < bytes.size();) {
        const std::optional<Utf8Character> character = ReadUtf8Character(bytes, at);
        if (!character)
            return std::nullopt;
        text += character->code;
        at += character->length;
    }
    return text;
}

// Cannot fail, since every byte has a code point. The reserve is only a guess: byte 0x80 becomes
// the three bytes of U+20AC, and the string grows if needed.
std::string Windows1252ToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size() * 2);
    for (char c : text) {
        const auto byte = static_cast<std::uint8_t>(c);
        // Only 0x80 to 0x9F need the table; the other bytes equal their code points.
        if (byte >= 0x80 && byte < 0xA0) {
            AppendAsUtf8(out, kHighControls[byte - 0x80]);
        } else {
            AppendAsUtf8(out, byte);
        }
    }
    return out;
}

// Goes by the byte order mark alone and gives nothing without one. The mark stays in the bytes,
// and Utf16ToUtf8 would turn it into U+FEFF like any other unit.
std::optional<Utf16Order> Utf16OrderOf(std::string_view bytes) {
    if (bytes.starts_with("\xFF\xFE"))
        return Utf16Order::LittleEndian;
    if (bytes.starts_with("\xFE\xFF"))
        return Utf16Order::BigEndian;
    return std::nullopt;
}

std::string Utf16ToUtf8(std::string_view bytes, Utf16Order order) {
    // Reads two bytes, so `at` + 1 must be inside; the even `end` below sees to that.
    const auto unit = [&](std::size_t at) -> char16_t {
        const auto first = static_cast<std::uint8_t>(bytes[at]);
        const auto second = static_cast<std::uint8_t>(bytes[at + 1]);
        return order == Utf16Order::LittleEndian ? static_cast<char16_t>(first | second << 8)
                                                 : static_cast<char16_t>(first << 8 | second);
    };
    std::string out;
    out.reserve(bytes.size());
    const std::size_t end = bytes.size() & ~std::size_t{1};  // a lone last byte is no character
    for (std::size_t at = 0; at < end; at += 2) {
        const char16_t code = unit(at);
        // A high surrogate needs a second whole unit after it. If that is no low surrogate, the
        // high one is replaced and the next unit is read on its own.
        if (code >= 0xD800 && code < 0xDC00 && at + 2 < end) {
            const char16_t low = unit(at + 2);
            if (low >= 0xDC00 && low < 0xE000) {
                // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
                AppendAsUtf8(out, 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00));
                // Together with the loop's own step this passes both units of the pair.
                at += 2;
                continue;
            }
        }
        AppendAsUtf8(out, code >= 0xD800 && code < 0xE000 ? kReplacement : code);
    }
    return out;
}

// The choice holds for the whole text: a single malformed byte makes valid UTF-8 sequences beside
// it read as Windows-1252 too.
std::string DecodeLine(std::string_view raw) {
    return IsValidUtf8(raw) ? std::string(raw) : Windows1252ToUtf8(raw);
}

// Decides for each part between separators, so a UTF-8 folder holding a file with a Windows-1252
// name comes out right in both. Cutting at these bytes cannot split a character, as UTF-8 uses
// only bytes from 0x80 up in longer sequences.
std::string DecodeNames(std::string_view path) {
    std::string out;
    out.reserve(path.size());
    for (std::size_t start = 0;;) {
        const std::size_t end = path.find_first_of("\\/", start);
        // For the last part `end` is npos, and substr cuts the huge count down to what is left.
        // After a closing separator that part is empty.
        out += DecodeLine(path.substr(start, end - start));
        if (end == std::string_view::npos)
            return out;
        out += path[end];
        start = end + 1;
    }
}

}  // namespace cartivo::host
