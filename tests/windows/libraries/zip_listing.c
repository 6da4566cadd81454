// SPDX-License-Identifier: GPL-3.0-or-later
// Lists the names and sizes in the ZIP named on the command line, through libarchive's
// wide-character calls; the exit status says whether the whole archive was read.
#include <archive.h>
#include <archive_entry.h>
#include <stdio.h>
#include <wchar.h>

int wmain(int argc, wchar_t* argv[]) {
    if (argc != 2) {
        fputs("usage: zip_listing FILE.zip\n", stderr);
        return 2;
    }
    struct archive* reader = archive_read_new();
    archive_read_support_format_zip(reader);
    if (archive_read_open_filename_w(reader, argv[1], 16384) != ARCHIVE_OK) {
        fprintf(stderr, "%ls: %s\n", argv[1], archive_error_string(reader));
        archive_read_free(reader);
        return 1;
    }
    struct archive_entry* entry;
    int status;
    while ((status = archive_read_next_header(reader, &entry)) == ARCHIVE_OK) {
        printf("%s %lld\n", archive_entry_pathname(entry), (long long)archive_entry_size(entry));
        archive_read_data_skip(reader);
    }
    if (status != ARCHIVE_EOF)
        fprintf(stderr, "%ls: %s\n", argv[1], archive_error_string(reader));
    archive_read_free(reader);
    return status == ARCHIVE_EOF ? 0 : 1;
}
