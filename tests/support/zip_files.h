#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace cartivo::testing {

// Makes a ZIP with the zip tool from files written into a scratch folder: name -> content.
// Names may hold folders. The archive keeps the folder names, as zip -r does.
void MakeZipWithTool(const std::filesystem::path& archive,
                     const std::vector<std::pair<std::string, std::string>>& files);

struct RawEntry {
    std::string name;
    std::string content;
    bool symlink = false;  // content is then the link's target
};

// Writes a ZIP entry by entry, with names the zip tool would never store ("../x", "/etc/x").
void MakeRawZip(const std::filesystem::path& archive, const std::vector<RawEntry>& entries);

}  // namespace cartivo::testing
