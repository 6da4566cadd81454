#include "zip_files.h"

#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>

#include <cstdlib>
#include <stdexcept>

#include "temp_prefix.h"

namespace fs = std::filesystem;

namespace cartivo::testing {

void MakeZipWithTool(const fs::path& archive,
                     const std::vector<std::pair<std::string, std::string>>& files) {
    const fs::path scratch = archive.parent_path() / (archive.filename().string() + ".files");
    fs::create_directories(scratch);
    std::string names;
    for (const auto& [name, content] : files) {
        WriteFile(scratch / name, content);
        names += " '" + name + "'";
    }
    fs::create_directories(archive.parent_path());
    const std::string command = "cd '" + scratch.string() + "' && zip -q -X '" +
                                fs::absolute(archive).string() + "'" + names;
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("zip failed: " + command);
    fs::remove_all(scratch);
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

}  // namespace cartivo::testing
