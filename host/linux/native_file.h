// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace cartivo::host {

// A path that reaches the open file through its descriptor, whatever its name has become
// since; `name` where the system gives no such path (no /proc). Meaningful only in this
// process, and only while the descriptor is open.
std::filesystem::path PathThrough(int fd, const std::filesystem::path& name);

// Whether anything has this name, a dangling link included.
bool EntryExists(const std::filesystem::path& path);

// Whether the name is an ordinary file, or a link to one.
bool IsRegularFile(const std::filesystem::path& path);

// Whether the name is a folder, or a link to one.
bool IsFolder(const std::filesystem::path& path);

// DOS's read-only attribute is the owner's write bit; it is honoured even for root.
bool IsWriteProtected(const std::filesystem::path& path);

// What a file of this mode is, for a message that refuses it: "a folder", "a device".
std::string KindOf(mode_t mode);

// Whether the name is a symbolic link, whatever it points to.
bool IsLink(const std::filesystem::path& path);
// Whether the name is a symbolic link whose target does not exist.
bool IsDanglingLink(const std::filesystem::path& path);

// Copies an ordinary file to a name in the open folder that must not exist yet, with mode 0644;
// a failed copy leaves no target behind. Returns 0, or the errno of the step that failed.
int CopyToNewFile(const std::filesystem::path& source, int folder, const std::string& name);

// One name in a folder with the type its listing gives: DT_REG, DT_DIR, DT_LNK and so on, or
// DT_UNKNOWN where the file system tells none.
struct FolderEntry {
    std::string name;
    unsigned char type = 0;
};

// The entries of a folder, "." and ".." left out, in the order the file system gives them. A
// folder that cannot be read, or stops being readable part way, gives the entries read so far
// and sets `error`. The listing alone is read: no entry costs a path or a stat.
std::vector<FolderEntry> FolderEntries(const std::filesystem::path& folder, std::error_code& error);
// The same for a folder that is open for reading already, whatever its name has become.
std::vector<FolderEntry> FolderEntriesAt(int folder, std::error_code& error);

// Removes the name in the open folder and, when it is a folder itself, everything in it; no
// link is followed, so nothing outside is reached. Returns 0, or the errno of the step that
// failed.
int RemoveTreeAt(int folder, const std::string& name);

// IsWriteProtected for a name in an open folder.
bool IsWriteProtectedAt(int folder, const std::string& name);
// Whether the name in the open folder is an ordinary file, a link to one, or a link whose
// target is gone, which Windows lists as a file.
bool IsFileAt(int folder, const std::string& name);

// Whether the entry of `folder` is an ordinary file, or a link to one (a folder, or a link to
// one); the file system is asked only when the listing's type leaves it open.
bool IsRegularFile(const std::filesystem::path& folder, const FolderEntry& entry);
bool IsFolder(const std::filesystem::path& folder, const FolderEntry& entry);

// Writes all of `bytes`, again after a signal or a short write. Returns 0, or the errno of
// the write that failed.
int WriteAll(int fd, std::string_view bytes);

}  // namespace cartivo::host
