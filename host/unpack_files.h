// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

// What the unpacker reaches the platform through: its paths, the folder it writes into, new
// files, moves and what it holds back while it works. Where a function returns an int, it is
// 0 or the errno of the step that failed.
namespace cartivo::host {

// The native names of the paths the unpacker is given: a DOS path through the drives of the
// user's prefix, a native absolute path as it is. Throws HostError, naming what is wrong, for
// a prefix or a drive that cannot be used.
class UnpackPaths {
public:
    UnpackPaths();
    ~UnpackPaths();
    UnpackPaths(const UnpackPaths&) = delete;
    UnpackPaths& operator=(const UnpackPaths&) = delete;

    // By its name, not as this process reaches it: the folder is opened once, and messages
    // name it.
    std::filesystem::path NativeName(const std::string& path) const;

private:
    struct Drives;
    std::unique_ptr<Drives> drives_;
};

// Holds back a request to stop (on Linux SIGTERM, SIGINT) from the moment it is made, so that
// the unpacker stops at a good moment instead of wherever the request finds it. The requests
// stay held for the rest of the process.
class HeldStopRequests {
public:
    HeldStopRequests();
    // Whether a stop was asked for since.
    bool Requested() const;
};

// UTF-8 characters for this thread while the object lives, where the system has them; the
// character handling before it comes back after.
class Utf8Characters {
public:
    Utf8Characters();
    ~Utf8Characters();
    Utf8Characters(const Utf8Characters&) = delete;
    Utf8Characters& operator=(const Utf8Characters&) = delete;

private:
    struct Previous;
    std::unique_ptr<Previous> previous_;
};

// A folder held open from the moment it is opened, so that everything is written through it,
// never through a link put in its place later.
class HeldFolder {
public:
    // Opens the folder itself, never a link in its place.
    explicit HeldFolder(const std::filesystem::path& folder);
    ~HeldFolder();
    HeldFolder(const HeldFolder&) = delete;
    HeldFolder& operator=(const HeldFolder&) = delete;

    // 0 once it is open; else the errno of the open, ENOENT when nothing has the name.
    int error() const { return error_; }
    // Whether a name that could not be opened is a link.
    bool isLink() const { return isLink_; }
    // A path that reaches the open folder in this process, whatever its name has become.
    const std::filesystem::path& path() const { return path_; }

private:
    std::intptr_t handle_ = -1;
    int error_ = 0;
    bool isLink_ = false;
    std::filesystem::path path_;
};

// The names a folder holds, "." and ".." left out. A folder that cannot be read, or stops
// being readable part way, gives the names read so far and sets `error`.
std::vector<std::string> NamesIn(const std::filesystem::path& folder, std::error_code& error);

// Makes a new folder in `folder` named from `nameTemplate`, whose trailing X's become random
// letters and digits, as mkdtemp does. Returns it, or an empty path with `error` set.
std::filesystem::path MakeUniqueFolder(const std::filesystem::path& folder,
                                       std::string_view nameTemplate, int& error);

// A file the unpacker makes, open for writing while this lives.
class NewFile {
public:
    NewFile() = default;
    ~NewFile();
    // The moved-from file takes this one's old file, and closes it as it goes.
    NewFile(NewFile&& other) noexcept { std::swap(handle_, other.handle_); }
    NewFile& operator=(NewFile&& other) noexcept {
        std::swap(handle_, other.handle_);
        return *this;
    }
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    // Makes the file, with mode 0644, where no name is, and opens it.
    int Create(const std::filesystem::path& path);
    // Writes all of `bytes`, again after a signal or a short write.
    int Write(std::string_view bytes);
    // Closes the file, for the error that a network file system or a full quota reports only
    // then.
    int Close();

private:
    std::intptr_t handle_ = -1;
};

// Moves a file to a name that must not exist, never replacing what is there, also when
// another program made it a moment ago. EEXIST for a name taken.
int MoveWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace cartivo::host
