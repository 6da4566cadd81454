// SPDX-License-Identifier: GPL-3.0-or-later
// The Linux form: archives made by the tools a user has (zip, 7z, Python's zipfile).
#include "tests/support/zip_files.h"

#include <cstdlib>
#include <stdexcept>

#include "tests/support/temp_prefix.h"

namespace fs = std::filesystem;

namespace cartivo::test {

namespace {

// Makes test archives by running command-line tools through the shell. The zip and 7z makers share
// one path, which writes the files to a scratch folder and names them to the tool; the Python
// maker runs a generated script instead. All of them end in RunShell, which throws when a command
// fails.
std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Writes the files into a scratch folder beside the archive and runs the tool there on them.
void MakeZipFromFiles(const fs::path& archive, const ZipFiles& files, const std::string& tool) {
    const fs::path scratch = archive.parent_path() / (archive.filename().string() + ".files");
    fs::create_directories(scratch);
    std::string names;
    for (const auto& [name, content] : files) {
        WriteFile(scratch / name, content);
        names += " " + Quoted(name);
    }
    fs::create_directories(archive.parent_path());
    // The tool runs inside the scratch folder, so the archive's path must be absolute, while the
    // relative names are what the archive stores. The tool text stays unquoted so that the shell
    // splits its switches.
    RunShell(scratch, tool + " " + Quoted(fs::absolute(archive).string()) + names);
    fs::remove_all(scratch);
}

}  // namespace

void RunShell(const fs::path& folder, const std::string& command) {
    // With && the command does not run in the wrong folder when cd fails.
    const std::string line = "cd " + Quoted(folder.string()) + " && " + command;
    if (std::system(line.c_str()) != 0)
        throw std::runtime_error("command failed: " + line);
}

void MakeZipWithTool(const fs::path& archive, const ZipFiles& files, const std::string& switches) {
    MakeZipFromFiles(archive, files, "zip -q -X " + switches);
}

void MakeZipWith7z(const fs::path& archive, const ZipFiles& files, const std::string& switches) {
    MakeZipFromFiles(archive, files, "7z a -tzip -bso0 -bsp0 " + switches);
}

void MakeZipWithPython(const fs::path& archive, const std::string& lines) {
    fs::create_directories(archive.parent_path());
    const fs::path script = archive.parent_path() / (archive.filename().string() + ".py");
    // The caller's lines stand at the script's top level, so they must start unindented.
    WriteFile(script,
              "import os, stat, sys, warnings, zipfile\nwarnings.simplefilter('ignore')\nz = "
              "zipfile.ZipFile(sys.argv[1], 'w')\n" +
                  lines + "\nz.close()\n");
    RunShell(archive.parent_path(),
             "python3 " + Quoted(script.string()) + " " + Quoted(fs::absolute(archive).string()));
    fs::remove(script);
}

void MakeZip(const fs::path& archive, const ZipFiles& files) {
    MakeZipWithTool(archive, files);
}

}  // namespace cartivo::test
