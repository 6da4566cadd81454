// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/windows/pipe_name.h"

#include <cstdint>
#include <cstdio>

#include "host/windows/wide_text.h"

namespace cartivo::host {

namespace {

// FNV-1a: the name needs no secret, only paths that differ to differ.
std::string PathHash(const std::string& path) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const unsigned char c : path) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

}  // namespace

std::optional<std::wstring> PipeNameOf(const std::string& path, const Sid& user) {
    if (path.size() > kLongestChannelPath)
        return std::nullopt;
    return Utf8ToWide("\\\\.\\pipe\\cartivo-" + user.Text() + "-" + PathHash(path));
}

}  // namespace cartivo::host
