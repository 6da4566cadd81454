#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <tuple>

namespace cartivo::pkunzip {

// The file name without any folder, as an archive entry names it with / or \.
std::string LastComponent(std::string_view entryName);

// The name's characters as Unicode: UTF-8 when the bytes are valid UTF-8, else code page 437,
// the ZIP format's code page for names without the UTF-8 flag.
std::u32string DecodeEntryName(std::string_view bytes);

// An upper-case 8.3 name: letters folded to their ASCII base (é to E), the characters DOS
// forbids replaced by "_", and DOS device names (CON, NUL, COM1...) changed to "_CON" and the
// like, since DOS opens the device for those. Empty when nothing of the name is left.
std::string ToDosName(std::u32string_view name);

// Hands out DOS names no other holds, with a "~1"-style suffix on a clash. Each suffix length
// keeps its next number per stem, so n clashing names cost n log n, not n squared.
class UniqueNames {
public:
    // A name already in use (any letter case), never handed out.
    void Reserve(std::string_view name);
    // An empty dosName, a name of which nothing was left, gets a bare "~N" name.
    std::string Take(const std::string& dosName);

private:
    using Stem = std::tuple<std::string, std::string, std::size_t>;  // stem, extension, digits
    std::set<std::string> taken_;
    std::map<Stem, unsigned> next_;
};

}  // namespace cartivo::pkunzip
