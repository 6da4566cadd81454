// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace cartivo::test {

using ZipFiles = std::vector<std::pair<std::string, std::string>>;

// An ordinary deflated ZIP of the files (name -> content, names may hold folders): made with the
// zip tool where the platform has it (Linux), else written entry by entry.
void MakeZip(const std::filesystem::path& archive, const ZipFiles& files);

// The tools below are Linux's.
// Makes a ZIP with the zip tool from files written into a scratch folder: name -> content.
// Names may hold folders. The archive keeps the folder names, as zip -r does. The switches go
// on zip's command line as they are ("-0", "-fz", "-P secret", "-y").
void MakeZipWithTool(const std::filesystem::path& archive, const ZipFiles& files,
                     const std::string& switches = "");

// The same with 7-Zip: "7z a -tzip <switches>" ("-mm=Deflate64", "-pSECRET").
void MakeZipWith7z(const std::filesystem::path& archive, const ZipFiles& files,
                   const std::string& switches = "");

// Runs the Python lines with zipfile, stat and os imported (warnings off) and z, a zipfile.ZipFile
// open for writing the archive, closed after them.
void MakeZipWithPython(const std::filesystem::path& archive, const std::string& lines);

// Runs a shell command in the folder; throws when it fails.
void RunShell(const std::filesystem::path& folder, const std::string& command);

struct RawEntry {
    std::string name;
    std::string content;
    bool symlink = false;  // content is then the link's target
};

// Writes a ZIP entry by entry, with names the zip tool would never store ("../x", "/etc/x").
void MakeRawZip(const std::filesystem::path& archive, const std::vector<RawEntry>& entries);

}  // namespace cartivo::test
