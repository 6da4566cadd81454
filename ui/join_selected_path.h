#pragma once

#include <string>

namespace cartivo::ui {

// The full path of a file picked in a directory: a root such as "C:\" already ends with a
// backslash, any other directory gets one.
inline std::string JoinSelectedPath(const std::string& directory, const std::string& fileName) {
    return directory.size() < 4 ? directory + fileName : directory + "\\" + fileName;
}

}  // namespace cartivo::ui
