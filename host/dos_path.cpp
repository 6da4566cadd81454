#include "host/dos_path.h"

#include <fnmatch.h>

#include <algorithm>
#include <cctype>

#include "host/host_error.h"

namespace cartivo::host {

namespace {

char UpperAscii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool IsDriveLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Characters that DOS never allows in a name; wildcards are checked by the callers.
bool IsForbidden(char c) {
    return c == '"' || c == '<' || c == '>' || c == '|' || c == ':' ||
           static_cast<unsigned char>(c) < 32;
}

// fnmatch treats brackets and backslashes specially; DOS does not.
std::string EscapeForFnmatch(std::string_view pattern) {
    std::string escaped;
    for (char c : pattern) {
        if (c == '[' || c == ']' || c == '\\')
            escaped += '\\';
        escaped += c;
    }
    return escaped;
}

}  // namespace

std::string ToUpperAscii(std::string_view text) {
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(), UpperAscii);
    return result;
}

std::string ToLowerAscii(std::string_view text) {
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(), LowerAscii);
    return result;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return UpperAscii(x) == UpperAscii(y);
           });
}

bool HasWildcards(std::string_view text) {
    return text.find_first_of("*?") != std::string_view::npos;
}

bool IsDosNameCharacter(char c) {
    const char upper = UpperAscii(c);
    if ((upper >= 'A' && upper <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    return std::string_view("!#$%&'()-@^_`{}~").find(c) != std::string_view::npos;
}

DosPathParts SplitDosPath(std::string_view path) {
    DosPathParts parts;
    std::string text(path);
    std::replace(text.begin(), text.end(), '/', '\\');
    std::string_view rest(text);
    if (rest.size() >= 2 && rest[1] == ':') {
        if (!IsDriveLetter(rest[0])) {
            throw HostError(HostErrorNumber::BadFileName, "Bad file name: " + std::string(path));
        }
        parts.drive = UpperAscii(rest[0]);
        rest.remove_prefix(2);
    }
    if (!parts.drive && rest.starts_with("\\\\")) {
        throw HostError(HostErrorNumber::BadFileName,
                        "Network paths are not supported: " + std::string(path));
    }
    if (rest.starts_with('\\')) {
        parts.rooted = true;
    }
    std::size_t start = 0;
    while (start <= rest.size()) {
        std::size_t end = rest.find('\\', start);
        if (end == std::string_view::npos)
            end = rest.size();
        std::string_view component = rest.substr(start, end - start);
        // Trailing blanks are dropped by DOS; doubled separators name nothing.
        while (!component.empty() && component.back() == ' ')
            component.remove_suffix(1);
        if (!component.empty()) {
            if (std::any_of(component.begin(), component.end(), IsForbidden)) {
                throw HostError(HostErrorNumber::BadFileName,
                                "Bad file name: " + std::string(path));
            }
            parts.components.emplace_back(component);
        }
        start = end + 1;
    }
    return parts;
}

std::vector<std::string> NormalizeComponents(const std::vector<std::string>& base,
                                             const std::vector<std::string>& relative) {
    std::vector<std::string> result = base;
    for (const std::string& component : relative) {
        if (component == ".")
            continue;
        if (component == "..") {
            if (!result.empty())
                result.pop_back();
            continue;
        }
        result.push_back(component);
    }
    return result;
}

bool MatchesDosPattern(std::string_view name, std::string_view pattern) {
    return DosPattern(pattern).Matches(name);
}

DosPattern::DosPattern(std::string_view pattern)
    : pattern_(pattern), escaped_(EscapeForFnmatch(pattern)) {
    if (pattern.ends_with(".*"))
        escapedBase_ = EscapeForFnmatch(pattern.substr(0, pattern.size() - 2));
    const std::string_view extension = pattern.size() > 2 ? pattern.substr(2) : std::string_view();
    starDotExtension_ = pattern.starts_with("*.") && !extension.empty() && !HasWildcards(extension);
    if (starDotExtension_)
        extension_ = ToUpperAscii(pattern.substr(1));
}

bool DosPattern::Matches(std::string_view name) const {
    if (starDotExtension_) {
        return name.size() > extension_.size() &&
               EqualsIgnoringCase(name.substr(name.size() - extension_.size()), extension_);
    }
    const std::string nameText(name);
    if (fnmatch(escaped_.c_str(), nameText.c_str(), FNM_CASEFOLD) == 0)
        return true;
    // In DOS a trailing ".*" also takes names that have no extension at all.
    if (!escapedBase_.empty() && nameText.find('.') == std::string::npos) {
        return fnmatch(escapedBase_.c_str(), nameText.c_str(), FNM_CASEFOLD) == 0;
    }
    return false;
}

}  // namespace cartivo::host
