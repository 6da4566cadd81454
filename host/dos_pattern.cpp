// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/dos_pattern.h"

#include <algorithm>

#include "host/dos_path.h"

namespace cartivo::host {

namespace {

// Whether the `?` at `position` stands at the end of the name or the extension: only more
// `?` follow it before a dot or the end of the pattern.
bool EndsAPart(std::string_view pattern, std::size_t position) {
    const std::size_t after = pattern.find_first_not_of('?', position);
    return after == std::string_view::npos || pattern[after] == '.';
}

// DOS drops dots after an extension: "GAME.BIN." is GAME.BIN.
std::string_view WithoutDotsAfterTheExtension(std::string_view pattern) {
    const std::size_t last = pattern.find_last_not_of('.');
    if (last == std::string_view::npos || last + 1 == pattern.size())
        return pattern;
    const std::string_view named = pattern.substr(0, last + 1);
    const std::size_t dot = named.find('.');
    return dot != std::string_view::npos && dot > 0 ? named : pattern;
}

// Whether the extension after the dot at `dot` may stand for no extension at all, as `*` and
// `?` may: "NAME.???" also finds NAME.
bool ExtensionMayBeNone(std::string_view pattern, std::size_t dot) {
    const std::string_view extension = pattern.substr(dot + 1);
    return !extension.empty() && extension.find_first_not_of("?*") == std::string_view::npos;
}

}  // namespace

DosPattern::DosPattern(std::string_view pattern)
    : pattern_(ToUpperAscii(WithoutDotsAfterTheExtension(pattern))) {
    for (std::size_t i = 0; i < pattern_.size(); ++i)
        mayBeEmpty_.push_back(pattern_[i] == '?' && EndsAPart(pattern_, i));
    const std::string_view text(pattern_);
    const std::size_t lastDot = text.rfind('.');
    if (lastDot != std::string_view::npos && lastDot > 0 && ExtensionMayBeNone(text, lastDot)) {
        alsoWithoutDot_ = true;
        baseLength_ = lastDot;
    } else if (text.ends_with('.') && !text.ends_with("..") && text.size() > 1) {
        onlyWithoutDot_ = true;
        baseLength_ = text.size() - 1;
    }
    const std::string_view extension = text.size() > 2 ? text.substr(2) : std::string_view();
    starDotExtension_ = text.starts_with("*.") && !extension.empty() && !HasWildcards(extension) &&
                        !onlyWithoutDot_;
}

bool DosPattern::Matches(std::string_view name) const {
    if (starDotExtension_) {
        const std::size_t dotted = pattern_.size() - 1;  // ".EXT"
        return name.size() > dotted && EqualsIgnoringCase(name.substr(name.size() - dotted),
                                                          std::string_view(pattern_).substr(1));
    }
    const bool hasDot = name.find('.') != std::string_view::npos;
    const std::string_view base = std::string_view(pattern_).substr(0, baseLength_);
    if (onlyWithoutDot_)
        return !hasDot && MatchesWhole(name, base);
    if (MatchesWhole(name, pattern_))
        return true;
    return alsoWithoutDot_ && !hasDot && MatchesWhole(name, base);
}

// Left to right, going back only to the last `*`: a later `*` can take whatever an earlier
// one would have, so nothing before it needs another try. A `?` that may stand for nothing
// does so exactly where the name's own part ends, so it never needs another try either.
bool DosPattern::MatchesWhole(std::string_view name, std::string_view pattern) const {
    constexpr std::size_t kNoStar = std::string_view::npos;
    std::size_t n = 0;
    std::size_t p = 0;
    std::size_t star = kNoStar;
    std::size_t starName = 0;
    while (n < name.size() || p < pattern.size()) {
        if (p < pattern.size()) {
            const char c = pattern[p];
            if (c == '*') {
                star = p++;
                starName = n;
                continue;
            }
            if (c == '?' && mayBeEmpty_[p] && (n == name.size() || name[n] == '.')) {
                ++p;
                continue;
            }
            if (n < name.size() && (c == '?' || c == ToUpperAscii(name[n]))) {
                ++p;
                ++n;
                continue;
            }
        }
        if (star == kNoStar || starName == name.size())
            return false;
        p = star + 1;
        n = ++starName;
    }
    return true;
}

DosPatternList::DosPatternList(std::string_view patterns) {
    std::size_t start = 0;
    while (start <= patterns.size()) {
        std::size_t end = patterns.find(';', start);
        if (end == std::string_view::npos)
            end = patterns.size();
        if (end > start)
            patterns_.emplace_back(patterns.substr(start, end - start));
        start = end + 1;
    }
}

bool DosPatternList::Matches(std::string_view name) const {
    return std::any_of(patterns_.begin(), patterns_.end(),
                       [name](const DosPattern& pattern) { return pattern.Matches(name); });
}

bool MatchesDosPattern(std::string_view name, std::string_view pattern) {
    return DosPattern(pattern).Matches(name);
}

}  // namespace cartivo::host
