// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows form: no zip tool, so an ordinary archive is written entry by entry.
#include "tests/support/zip_files.h"

namespace cartivo::test {

void MakeZip(const std::filesystem::path& archive, const ZipFiles& files) {
    std::vector<RawEntry> entries;
    for (const auto& [name, content] : files)
        entries.push_back({name, content});
    MakeRawZip(archive, entries);
}

}  // namespace cartivo::test
