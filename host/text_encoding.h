// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace cartivo::host {

// Valid UTF-8: no overlong forms, surrogates or code points beyond U+10FFFF.
bool IsValidUtf8(std::string_view text);
// The characters of UTF-8 text, or nothing when the bytes are not valid UTF-8.
std::optional<std::u32string> DecodeUtf8(std::string_view bytes);

// Files written by the Windows version hold Windows-1252 text.
std::string Windows1252ToUtf8(std::string_view text);
enum class Utf16Order { LittleEndian, BigEndian };
// The order that a byte-order mark at the start of the bytes gives; nothing without one.
std::optional<Utf16Order> Utf16OrderOf(std::string_view bytes);
// UTF-16 text, without its byte-order mark, as UTF-8; an unpaired surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::string_view bytes, Utf16Order order);

// A line as the launcher keeps it: UTF-8 as is, anything else taken as Windows-1252.
std::string DecodeLine(std::string_view raw);
// A path as the launcher shows it: each name between separators read as DecodeLine reads a
// line, since a folder and the file in it may be named in different encodings.
std::string DecodeNames(std::string_view path);

}  // namespace cartivo::host
