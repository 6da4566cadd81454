// SPDX-License-Identifier: GPL-3.0-or-later
// ZIPs written entry by entry with libarchive, on every platform.
#include <archive.h>
#include <archive_entry.h>

#include <stdexcept>

#include "tests/support/zip_files.h"

namespace fs = std::filesystem;

namespace cartivo::test {

namespace {

// Windows names files in UTF-16: its paths go through libarchive's wide-character call.
[[maybe_unused]] int OpenToWrite(struct archive* writer, const char* path) {
    // The type of fs::path::c_str() picks the overload: char on POSIX, wchar_t on Windows. The one
    // left over goes uncalled, hence maybe_unused.
    return archive_write_open_filename(writer, path);
}
[[maybe_unused]] int OpenToWrite(struct archive* writer, const wchar_t* path) {
    return archive_write_open_filename_w(writer, path);
}

}  // namespace

// Names, duplicates and link targets are passed on as the test gave them, in the order of the
// vector, with no check here.
void MakeRawZip(const fs::path& archive, const std::vector<RawEntry>& entries) {
    fs::create_directories(archive.parent_path());
    struct archive* writer = archive_write_new();
    archive_write_set_format_zip(writer);
    if (OpenToWrite(writer, archive.c_str()) != ARCHIVE_OK) {
        throw std::runtime_error(archive_error_string(writer));
    }
    for (const RawEntry& raw : entries) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, raw.name.c_str());
        // A link's content is its target path. It travels with the entry's header, so the size is
        // 0 and no data call follows.
        if (raw.symlink) {
            archive_entry_set_filetype(entry, AE_IFLNK);
            archive_entry_set_symlink(entry, raw.content.c_str());
            archive_entry_set_perm(entry, 0777);
            archive_entry_set_size(entry, 0);
        } else {
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_perm(entry, 0755);
            // The size must be set before the header is written, since libarchive drops data
            // beyond the declared size: content "abc" declares 3 bytes.
            archive_entry_set_size(entry, static_cast<la_int64_t>(raw.content.size()));
        }
        archive_write_header(writer, entry);
        if (!raw.symlink)
            archive_write_data(writer, raw.content.data(), raw.content.size());
        archive_entry_free(entry);
    }
    // Closing finishes the last entry and writes the ZIP's central directory, without which
    // readers could not list the entries.
    archive_write_close(writer);
    archive_write_free(writer);
}

}  // namespace cartivo::test
