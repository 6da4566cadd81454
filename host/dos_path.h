#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cartivo::host {

// A DOS path split into its parts, before any drive or directory is looked up.
struct DosPathParts {
    std::optional<char> drive;  // upper-case letter when the path names one
    bool rooted = false;        // begins at the drive's root
    std::vector<std::string> components;
};

// Accepts backslashes and forward slashes; rejects network paths and characters DOS forbids.
DosPathParts SplitDosPath(std::string_view path);

// Applies "." and ".." to components, never climbing above the root.
std::vector<std::string> NormalizeComponents(const std::vector<std::string>& base,
                                             const std::vector<std::string>& relative);

// DOS wildcard match, letter case ignored; "*.*" also matches names without a dot.
bool MatchesDosPattern(std::string_view name, std::string_view pattern);

// A pattern prepared once for matching many names, as a folder listing does.
class DosPattern {
public:
    explicit DosPattern(std::string_view pattern);
    bool Matches(std::string_view name) const;

private:
    std::string pattern_;
    std::string escaped_;
    std::string escapedBase_;  // for "NAME.*" matching "NAME"
    std::string extension_;    // upper case, for the common "*.EXT"
    bool starDotExtension_ = false;
};

bool HasWildcards(std::string_view text);

// A letter, a digit or one of the punctuation marks that DOS allows in an 8.3 name.
bool IsDosNameCharacter(char c);

bool EqualsIgnoringCase(std::string_view a, std::string_view b);
std::string ToUpperAscii(std::string_view text);
std::string ToLowerAscii(std::string_view text);

}  // namespace cartivo::host
