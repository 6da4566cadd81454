/*
 * Unpacks the regular files of a ZIP archive into one flat folder under DOS names. UnpackArchive
 * checks both paths, then streams each entry through WriteEntry into a hidden staging folder
 * inside the destination. Only when the last entry has been read are the files renamed into place.
 * A running byte total, shared by all entries, enforces the size limit. Failures are thrown as
 * UnpackFailure, and unwinding closes the open file, removes the staging folder and frees the
 * reader.
 */
#include "unpack.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <set>
#include <system_error>

#include "dos_names.h"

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
    // Lies inside the destination so that the later renames stay on one file system, where rename
    // can move a file without copying it. mkdtemp replaces the X characters in the pattern itself,
    // so the pattern then holds the real path.
    explicit StagingFolder(const fs::path& destination) {
        std::string pattern = (destination / ".pkunzip-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) {
            throw UnpackFailure("cannot write into " + destination.string() + ": " +
                                std::strerror(errno));
        }
        path_ = pattern;
    }
    ~StagingFolder() {
        // The error code overload keeps a failed removal from throwing, which would end the
        // program while another exception unwinds.
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    // A copy would remove the same folder a second time, perhaps while the other still uses it.
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// libarchive may have no text for an error, and a std::string must not be built from null.
std::string ArchiveReason(archive* reader) {
    const char* text = archive_error_string(reader);
    return text ? text : "unreadable archive";
}

// Copies the data of the reader's current entry, so the header must have been read just before.
// The total is the caller's and grows across entries, which makes the limit hold for the archive
// as a whole.
void WriteEntry(archive* reader, const fs::path& file, std::uint64_t& total, std::uint64_t limit,
                const std::function<bool()>& stopRequested) {
    // O_EXCL makes an existing file an error instead of overwriting it.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        throw UnpackFailure("cannot create " + file.string() + ": " + std::strerror(errno));
    // Closes the descriptor on every way out, including the throws below.
    struct FdCloser {
        int fd;
        ~FdCloser() { ::close(fd); }
    } closer{fd};
    char buffer[1 << 16];
    while (true) {
        // Asked before each block of at most 64 KiB, so a stop also takes effect in the middle of
        // a large file. An empty function means that nobody can ask for a stop.
        if (stopRequested && stopRequested())
            throw UnpackFailure("stopped before the end");
        const la_ssize_t count = archive_read_data(reader, buffer, sizeof buffer);
        if (count < 0)
            throw UnpackFailure(ArchiveReason(reader));
        if (count == 0)
            break;
        // Counts the bytes really unpacked, since an entry's header may give no size or a wrong
        // one. The check comes before the write, so the block that crosses the limit never reaches
        // the disk.
        total += static_cast<std::uint64_t>(count);
        if (total > limit) {
            throw UnpackFailure("the archive unpacks to more than " +
                                std::to_string(limit / (1024 * 1024)) + " MiB");
        }
        la_ssize_t done = 0;
        // write may take fewer bytes than offered, so the rest is offered again from where it
        // stopped.
        while (done < count) {
            const ssize_t written = ::write(fd, buffer + done, count - done);
            if (written < 0) {
                if (errno == EINTR)
                    continue;
                throw UnpackFailure("cannot write " + file.string() + ": " + std::strerror(errno));
            }
            done += written;
        }
    }
    ::fchmod(fd, 0644);
}

}  // namespace

std::vector<std::string> UnpackArchive(const fs::path& archivePath, const fs::path& destination,
                                       std::uint64_t limit,
                                       const std::function<bool()>& stopRequested) {
    struct stat info {};
    if (::stat(archivePath.c_str(), &info) != 0) {
        throw UnpackFailure("cannot open the archive: " + std::string(std::strerror(errno)));
    }
    // stat follows symbolic links, so a link to a regular file passes, while a folder or a pipe is
    // refused before libarchive opens it.
    if (!S_ISREG(info.st_mode))
        throw UnpackFailure("the archive is not a file");
    if (::stat(destination.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        throw UnpackFailure("the folder " + destination.string() + " does not exist");
    }

    ArchiveReader reader(archive_read_new());
    archive_read_support_format_zip(reader.get());
    if (archive_read_open_filename(reader.get(), archivePath.c_str(), 1 << 16) != ARCHIVE_OK) {
        throw UnpackFailure(ArchiveReason(reader.get()));
    }

    StagingFolder staging(destination);
    std::set<std::string> taken;
    std::vector<std::string> names;
    std::uint64_t total = 0;
    archive_entry* entry = nullptr;
    while (true) {
        const int status = archive_read_next_header(reader.get(), &entry);
        if (status == ARCHIVE_EOF)
            break;
        // A warning still leaves a usable entry; any other status ends the whole run.
        if (status != ARCHIVE_OK && status != ARCHIVE_WARN) {
            throw UnpackFailure(ArchiveReason(reader.get()));
        }
        // Folders and links are passed over; the next header call skips whatever data they have.
        if (archive_entry_filetype(entry) != AE_IFREG)
            continue;
        if (archive_entry_is_encrypted(entry)) {
            throw UnpackFailure("the archive is protected by a password");
        }
        const char* rawName = archive_entry_pathname(entry);
        const std::string last = LastComponent(rawName ? rawName : "");
        // These cannot name a file: the path was missing, ended in a separator or pointed at a
        // folder.
        if (last.empty() || last == "." || last == "..")
            continue;
        // An early refusal by the declared size, before anything of this entry is written.
        // WriteEntry still counts the real bytes.
        if (archive_entry_size_is_set(entry) &&
            total + static_cast<std::uint64_t>(archive_entry_size(entry)) > limit) {
            throw UnpackFailure("the archive unpacks to more than " +
                                std::to_string(limit / (1024 * 1024)) + " MiB");
        }
        // Folders are gone by now, so "A/X.TXT" and "B/X.TXT" meet here and become "X.TXT" and
        // "X~1.TXT".
        const std::string dosName = MakeUnique(ToDosName(last), taken);
        WriteEntry(reader.get(), staging.path() / dosName, total, limit, stopRequested);
        names.push_back(dosName);
    }

    // Reached only when every entry was read and written without a failure. rename replaces a file
    // of the same name in the destination.
    for (const std::string& name : names) {
        if (::rename((staging.path() / name).c_str(), (destination / name).c_str()) != 0) {
            throw UnpackFailure("cannot move " + name + " into " + destination.string() + ": " +
                                std::strerror(errno));
        }
    }
    return names;
}

}  // namespace cartivo::pkunzip
