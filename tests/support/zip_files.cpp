// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/zip_files.h"

#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>

#include <cstdlib>
#include <stdexcept>

#include "tests/support/temp_prefix.h"

namespace fs = std::filesystem;

namespace cartivo::test {

namespace {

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
    RunShell(scratch, tool + " " + Quoted(fs::absolute(archive).string()) + names);
    fs::remove_all(scratch);
}

}  // namespace

void RunShell(const fs::path& folder, const std::string& command) {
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
    WriteFile(script,
              "import os, stat, sys, warnings, zipfile\nwarnings.simplefilter('ignore')\nz = "
              "zipfile.ZipFile(sys.argv[1], 'w')\n" +
                  lines + "\nz.close()\n");
    RunShell(archive.parent_path(),
             "python3 " + Quoted(script.string()) + " " + Quoted(fs::absolute(archive).string()));
    fs::remove(script);
}

void MakeRawZip(const fs::path& archive, const std::vector<RawEntry>& entries) {
    fs::create_directories(archive.parent_path());
    struct archive* writer = archive_write_new();
    archive_write_set_format_zip(writer);
    if (archive_write_open_filename(writer, archive.c_str()) != ARCHIVE_OK) {
        throw std::runtime_error(archive_error_string(writer));
    }
    for (const RawEntry& raw : entries) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, raw.name.c_str());
        if (raw.symlink) {
            archive_entry_set_filetype(entry, AE_IFLNK);
            archive_entry_set_symlink(entry, raw.content.c_str());
            archive_entry_set_perm(entry, 0777);
            archive_entry_set_size(entry, 0);
        } else {
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_perm(entry, 0755);
            archive_entry_set_size(entry, static_cast<la_int64_t>(raw.content.size()));
        }
        archive_write_header(writer, entry);
        if (!raw.symlink)
            archive_write_data(writer, raw.content.data(), raw.content.size());
        archive_entry_free(entry);
    }
    archive_write_close(writer);
    archive_write_free(writer);
}

}  // namespace cartivo::test
