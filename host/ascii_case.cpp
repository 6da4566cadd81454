// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/ascii_case.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace cartivo::host {

// Comparing ranges keeps the result free of the C locale. Bytes above 127 lie outside a to z
// whether char is signed or not, so they pass through unchanged.
char ToUpperAscii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

char ToLowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string ToUpperAscii(std::string_view text) {
    std::string result(text);
    // The lambda picks the char overload; the bare function name would be ambiguous to
    // std::transform.
    std::transform(result.begin(), result.end(), result.begin(),
                   [](char c) { return ToUpperAscii(c); });
    return result;
}

std::string ToLowerAscii(std::string_view text) {
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(),
                   [](char c) { return ToLowerAscii(c); });
    return result;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    // The sizes are compared first because std::equal is given no end for b and would read past a
    // shorter one.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return ToUpperAscii(x) == ToUpperAscii(y);
           });
}

void SortIgnoringCase(std::vector<std::string>& names) {
    // Each name's upper-case form is made once, not at every comparison, and the sort moves
    // indices rather than strings.
    std::vector<std::string> keys;
    keys.reserve(names.size());
    for (const std::string& name : names)
        keys.push_back(ToUpperAscii(name));
    std::vector<std::size_t> order(names.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Equal keys fall back to the names' own bytes: "A.TXT" comes before "a.txt", as 'A' is 65 and
    // 'a' is 97. Only identical names then tie, so it doesn't matter that std::sort is not stable.
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const int byKey = keys[a].compare(keys[b]);
        return byKey != 0 ? byKey < 0 : names[a] < names[b];
    });
    std::vector<std::string> sorted;
    sorted.reserve(names.size());
    // Moving empties the names, so it must wait until the sort, whose comparison reads them, is
    // done. Each index occurs once, so no name is moved twice.
    for (const std::size_t i : order)
        sorted.push_back(std::move(names[i]));
    names = std::move(sorted);
}

}  // namespace cartivo::host
