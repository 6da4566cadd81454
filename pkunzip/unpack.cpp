// SPDX-License-Identifier: GPL-3.0-or-later
#include "pkunzip/unpack.h"

#include <archive.h>
#include <archive_entry.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <memory>
#include <system_error>

#include "host/dos_name.h"
#include "host/unpack_files.h"
#include "host/unpack_staging.h"
#include "pkunzip/entry_names.h"

namespace fs = std::filesystem;

namespace cartivo::pkunzip {

namespace {

struct ArchiveCloser {
    void operator()(archive* reader) const { archive_read_free(reader); }
};
using ArchiveReader = std::unique_ptr<archive, ArchiveCloser>;

// The hidden folder in which files wait until the whole archive has been read.
class StagingFolder {
public:
    StagingFolder(const fs::path& destination, const fs::path& shown) {
        int error = 0;
        path_ = host::MakeUniqueFolder(destination, host::kStagingTemplate, error);
        if (path_.empty()) {
            throw UnpackFailure("cannot write into " + shown.string() + ": " +
                                std::strerror(error));
        }
    }
    ~StagingFolder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

std::string ArchiveReason(archive* reader) {
    const char* text = archive_error_string(reader);
    return text ? text : "unreadable archive";
}

// The path's own characters pick the call: bytes on POSIX, UTF-16 on Windows, whose names
// need not fit the ANSI code page.
[[maybe_unused]] int OpenArchiveFile(archive* reader, const char* name, std::size_t blockSize) {
    return archive_read_open_filename(reader, name, blockSize);
}
[[maybe_unused]] int OpenArchiveFile(archive* reader, const wchar_t* name, std::size_t blockSize) {
    return archive_read_open_filename_w(reader, name, blockSize);
}

ArchiveReader OpenArchive(const fs::path& archivePath) {
    ArchiveReader reader(archive_read_new());
    archive_read_support_format_zip(reader.get());
    if (OpenArchiveFile(reader.get(), archivePath.c_str(), 1 << 16) != ARCHIVE_OK)
        throw UnpackFailure(ArchiveReason(reader.get()));
    return reader;
}

// Gives the next entry, or none at the end; a damaged header fails the whole archive.
archive_entry* NextEntry(archive* reader) {
    archive_entry* entry = nullptr;
    const int status = archive_read_next_header(reader, &entry);
    if (status == ARCHIVE_EOF)
        return nullptr;
    if (status != ARCHIVE_OK && status != ARCHIVE_WARN)
        throw UnpackFailure(ArchiveReason(reader));
    return entry;
}

// Read from the central directory alone, so it costs next to nothing even for a bomb.
void RefuseTooManyEntries(const fs::path& archivePath) {
    ArchiveReader reader = OpenArchive(archivePath);
    std::size_t count = 0;
    while (NextEntry(reader.get())) {
        if (++count > kEntryLimit) {
            throw UnpackFailure("the archive holds more than " + std::to_string(kEntryLimit) +
                                " entries");
        }
    }
}

std::string EntryName(archive_entry* entry) {
    if (const char* name = archive_entry_pathname(entry))
        return name;
    if (const char* name = archive_entry_pathname_utf8(entry))
        return name;
    return {};
}

std::string TooLarge(std::uint64_t limit) {
    return "the archive unpacks to more than " +
           std::to_string(limit / (std::uint64_t{1024} * 1024)) + " MiB";
}

void WriteEntry(archive* reader, const std::string& entryName, const fs::path& file,
                std::uint64_t& total, std::uint64_t limit,
                const std::function<bool()>& stopRequested) {
    const auto cannotWrite = [&](int error) {
        return UnpackFailure("cannot write " + entryName + " as " + file.filename().string() +
                             ": " + std::strerror(error));
    };
    host::NewFile written;
    if (const int error = written.Create(file))
        throw cannotWrite(error);
    std::vector<char> buffer(1 << 16);
    while (true) {
        if (stopRequested && stopRequested())
            throw UnpackFailure("stopped before the end");
        const la_ssize_t count = archive_read_data(reader, buffer.data(), buffer.size());
        if (count < 0)
            throw UnpackFailure(entryName + ": " + ArchiveReason(reader));
        if (count == 0)
            break;
        total += static_cast<std::uint64_t>(count);
        if (total > limit)
            throw UnpackFailure(TooLarge(limit));
        const std::string_view bytes(buffer.data(), static_cast<std::size_t>(count));
        if (const int error = written.Write(bytes))
            throw cannotWrite(error);
    }
    // No fsync: the emulator reads the file from the page cache, and the unpack folder is
    // temporary.
    if (const int error = written.Close())
        throw cannotWrite(error);
}

// All or nothing: when one move fails, the files moved before it go back into staging.
void MoveIntoPlace(const fs::path& staging, const fs::path& destination, const fs::path& shown,
                   const std::vector<std::string>& names) {
    std::vector<std::string> moved;
    for (const std::string& name : names) {
        const int error = host::MoveWithoutReplacing(staging / name, destination / name);
        if (error == 0) {
            moved.push_back(name);
            continue;
        }
        const std::string reason =
            error == EEXIST ? "something of that name is already there" : std::strerror(error);
        for (auto back = moved.rbegin(); back != moved.rend(); ++back) {
            if (host::MoveWithoutReplacing(destination / *back, staging / *back) != 0) {
                std::error_code ignored;
                fs::remove(destination / *back, ignored);
            }
        }
        throw UnpackFailure("cannot move " + name + " into " + shown.string() + ": " + reason);
    }
}

}  // namespace

std::vector<std::string> UnpackArchive(const fs::path& archivePath, const fs::path& folder,
                                       std::uint64_t limit,
                                       const std::function<bool()>& stopRequested) {
    std::error_code statusError;
    const fs::file_status archiveStatus = fs::status(archivePath, statusError);
    if (statusError)
        throw UnpackFailure("cannot open the archive: " + statusError.message());
    if (!fs::is_regular_file(archiveStatus))
        throw UnpackFailure("the archive is not a file");
    // Everything is written through the folder as it is opened now, never through a link put
    // in its place later.
    const host::HeldFolder held(folder);
    if (const int error = held.error()) {
        throw UnpackFailure("the folder " + folder.string() +
                            (error == ENOENT ? " does not exist"
                             : held.isLink() ? " is a link, not a folder of its own"
                                             : std::string(": ") + std::strerror(error)));
    }
    const fs::path& destination = held.path();

    // Entry names come out of libarchive as UTF-8 only in a UTF-8 locale; the C locale, in
    // which the unpacker usually runs, gives no name at all for an entry flagged as UTF-8.
    const host::Utf8Characters utf8;
    RefuseTooManyEntries(archivePath);
    ArchiveReader reader = OpenArchive(archivePath);

    // What the folder holds already keeps its name, the unpack folder's marker file included.
    host::UniqueNames unique;
    std::error_code listError;
    for (const std::string& present : host::NamesIn(destination, listError))
        unique.Reserve(present);
    if (listError)
        throw UnpackFailure("cannot read " + folder.string() + ": " + listError.message());

    StagingFolder staging(destination, folder);
    std::vector<std::string> names;
    std::uint64_t total = 0;
    std::size_t count = 0;
    while (archive_entry* entry = NextEntry(reader.get())) {
        // The archive could have grown since it was counted.
        if (++count > kEntryLimit) {
            throw UnpackFailure("the archive holds more than " + std::to_string(kEntryLimit) +
                                " entries");
        }
        // Folders, links and devices are not files; a DOS unpacker makes none of them.
        if (archive_entry_filetype(entry) != AE_IFREG || archive_entry_hardlink(entry))
            continue;
        const std::string entryName = EntryName(entry);
        if (archive_entry_is_encrypted(entry))
            throw UnpackFailure(entryName + " is protected by a password");
        if (archive_entry_size_is_set(entry) &&
            total + static_cast<std::uint64_t>(archive_entry_size(entry)) > limit) {
            throw UnpackFailure(TooLarge(limit));
        }
        const std::string dosName =
            unique.Take(host::ToDosName(DecodeEntryName(LastComponent(entryName))));
        WriteEntry(reader.get(), entryName, staging.path() / dosName, total, limit, stopRequested);
        names.push_back(dosName);
    }
    MoveIntoPlace(staging.path(), destination, folder, names);
    return names;
}

}  // namespace cartivo::pkunzip
