// SPDX-License-Identifier: GPL-3.0-or-later
// A test's files written and read whole, byte for byte, on every platform.
#include <fstream>
#include <sstream>

#include "tests/support/temp_prefix.h"

namespace fs = std::filesystem;

namespace cartivo::test {

void WriteFile(const fs::path& path, const std::string& content) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

}  // namespace cartivo::test
