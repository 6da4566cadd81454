// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace cartivo::host {

// A DOS search pattern prepared once for matching many names, as a folder listing does.
// Letter case is ignored; `*` takes any run of characters and `?` any one. As in DOS, "*.*"
// and "NAME.*" or "NAME.???" also take names without a dot, a trailing "." takes only names
// without one (but is dropped after an extension: "GAME.BIN." is GAME.BIN), and a `?` at the
// end of the name or of the extension may also stand for no character.
class DosPattern {
public:
    explicit DosPattern(std::string_view pattern);
    bool Matches(std::string_view name) const;

private:
    bool MatchesWhole(std::string_view name, std::string_view pattern) const;

    std::string pattern_;            // upper case
    std::vector<bool> mayBeEmpty_;   // the `?` at each position may stand for nothing
    std::size_t baseLength_ = 0;     // of the part before a final ".*", ".???" or "."
    bool alsoWithoutDot_ = false;    // "NAME.*", "NAME.???": NAME alone matches too
    bool onlyWithoutDot_ = false;    // "NAME.": names without an extension only
    bool starDotExtension_ = false;  // the common "*.EXT", compared without the matcher
};

// Patterns separated by ";", as a file selector's filter gives them ("*.BIN;*.MD"); a name
// matches the list when it matches any of them. Empty parts are left out, so an empty list
// matches nothing.
class DosPatternList {
public:
    explicit DosPatternList(std::string_view patterns);
    bool Matches(std::string_view name) const;

private:
    std::vector<DosPattern> patterns_;
};

// One match; a listing keeps a DosPattern instead.
bool MatchesDosPattern(std::string_view name, std::string_view pattern);

}  // namespace cartivo::host
