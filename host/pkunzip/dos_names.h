#pragma once

#include <set>
#include <string>
#include <string_view>

namespace cartivo::pkunzip {

// The file name without any folder, as an archive entry names it with / or \.
std::string LastComponent(std::string_view entryName);

// An upper-case 8.3 name with the characters DOS forbids replaced by "_".
std::string ToDosName(std::string_view name);

// Makes a DOS name unique among those already taken with a "~1"-style suffix; records it.
std::string MakeUnique(const std::string& dosName, std::set<std::string>& taken);

}  // namespace cartivo::pkunzip
