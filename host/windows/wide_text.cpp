// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/windows/wide_text.h"

#include "host/windows/windows_api.h"

namespace cartivo::host {

// Converts text between UTF-8, UTF-16 and the ANSI code page. Each conversion calls the system
// twice with the same input, first without a buffer to learn the length and then to fill a string
// of that length. Empty text returns early, since the system calls refuse a length of zero.
std::wstring Utf8ToWide(std::string_view text) {
    if (text.empty())
        return {};
    const int size = static_cast<int>(text.size());
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
    return wide;
}

std::string WideToUtf8(std::wstring_view text) {
    if (text.empty())
        return {};
    const int size = static_cast<int>(text.size());
    const int length =
        ::WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), size, utf8.data(), length, nullptr, nullptr);
    return utf8;
}

std::string ToAnsiOrUtf8(std::string_view utf8) {
    const std::wstring wide = Utf8ToWide(utf8);
    if (wide.empty())
        return std::string(utf8);
    // WC_NO_BEST_FIT_CHARS keeps the system from quietly putting a similar letter for a missing
    // one; such a character sets lost instead, and the whole text stays UTF-8.
    const int size = static_cast<int>(wide.size());
    BOOL lost = FALSE;
    const int length = ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), size,
                                             nullptr, 0, nullptr, &lost);
    if (lost || length <= 0)
        return std::string(utf8);
    std::string ansi(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), size, ansi.data(), length,
                          nullptr, &lost);
    return lost ? std::string(utf8) : ansi;
}

}  // namespace cartivo::host
