// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/unpack_files.h"

#include <fcntl.h>
#include <locale.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "host/linux/drive_map.h"
#include "host/linux/native_file.h"
#include "host/posix/unique_fd.h"

namespace fs = std::filesystem;

namespace cartivo::host {

// Gives unpacking its Linux file and process primitives: native names for DOS paths, stop signals
// held back, a UTF-8 character locale, folders held open, and files made or moved without
// replacing others. HeldFolder and NewFile each own a descriptor kept in handle_. A NewFile is
// used in the order Create, Write, Close, and these calls return 0 or an errno value.
struct UnpackPaths::Drives {
    DriveMap map{DriveMap::DefaultPrefix()};
};

UnpackPaths::UnpackPaths() : drives_(std::make_unique<Drives>()) {}

UnpackPaths::~UnpackPaths() = default;

fs::path UnpackPaths::NativeName(const std::string& path) const {
    // A path that starts with a slash is native already and skips the drive map.
    if (path.starts_with('/'))
        return path;
    return drives_->map.NameOf(drives_->map.Resolve(path).native);
}

namespace {

sigset_t StopSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    return signals;
}

}  // namespace

HeldStopRequests::HeldStopRequests() {
    const sigset_t signals = StopSignals();
    sigprocmask(SIG_BLOCK, &signals, nullptr);
}

// Blocked signals stay pending instead of ending the process. sigpending does not consume them, so
// the answer stays true while they are blocked.
bool HeldStopRequests::Requested() const {
    sigset_t pending;
    sigpending(&pending);
    return sigismember(&pending, SIGTERM) == 1 || sigismember(&pending, SIGINT) == 1;
}

struct Utf8Characters::Previous {
    locale_t utf8 = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
    locale_t before = LC_GLOBAL_LOCALE;
};

Utf8Characters::Utf8Characters() : previous_(std::make_unique<Previous>()) {
    if (previous_->utf8)
        previous_->before = ::uselocale(previous_->utf8);
}

// uselocale acts on the calling thread alone, so this must run on the thread that constructed the
// object. The old locale is put back before the one in use is freed.
Utf8Characters::~Utf8Characters() {
    if (previous_->utf8) {
        ::uselocale(previous_->before);
        ::freelocale(previous_->utf8);
    }
}

HeldFolder::HeldFolder(const fs::path& folder) {
    UniqueFd held(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!held.valid()) {
        // errno is saved before IsLink can change it. O_NOFOLLOW makes the open fail on a link,
        // and IsLink then tells that from other failures.
        error_ = errno;
        isLink_ = error_ != ENOENT && IsLink(folder);
        return;
    }
    path_ = PathThrough(held.get(), folder);
    handle_ = held.Release();
}

HeldFolder::~HeldFolder() {
    UniqueFd closing(static_cast<int>(handle_));
}

std::vector<std::string> NamesIn(const fs::path& folder, std::error_code& error) {
    std::vector<std::string> names;
    for (FolderEntry& entry : FolderEntries(folder, error))
        names.push_back(std::move(entry.name));
    return names;
}

fs::path MakeUniqueFolder(const fs::path& folder, std::string_view nameTemplate, int& error) {
    // mkdtemp writes the name it chose over the template's closing XXXXXX, so the template must
    // end in them and `pattern` then holds the result.
    std::string pattern = (folder / std::string(nameTemplate)).string();
    if (!::mkdtemp(pattern.data())) {
        error = errno;
        return {};
    }
    error = 0;
    return pattern;
}

NewFile::~NewFile() {
    UniqueFd closing(static_cast<int>(handle_));
}

// O_EXCL refuses a name that exists, even a dangling link, with EEXIST.
int NewFile::Create(const fs::path& path) {
    UniqueFd file(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    if (!file.valid())
        return errno;
    // The mode the file is made with passes the umask; ours is the one DOS programs expect.
    ::fchmod(file.get(), 0644);
    // A file still open from an earlier Create is closed when `before` goes out of scope.
    const UniqueFd before(static_cast<int>(std::exchange(handle_, file.Release())));
    return 0;
}

int NewFile::Write(std::string_view bytes) {
    return WriteAll(static_cast<int>(handle_), bytes);
}

int NewFile::Close() {
    // handle_ becomes -1 before the close, even one that fails, so the destructor cannot close a
    // reused descriptor number.
    return ::close(static_cast<int>(std::exchange(handle_, -1))) == 0 ? 0 : errno;
}

int MoveWithoutReplacing(const fs::path& from, const fs::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    // Other errors, such as EEXIST for a taken name, are final. The fallback suits files only, as
    // Linux makes no hard links to folders.
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A file system without that kind of rename: a link is made only where no name is.
    if (::link(from.c_str(), to.c_str()) != 0)
        return errno;
    if (::unlink(from.c_str()) == 0)
        return 0;
    // Not moved after all: the new name goes again, so that nothing is there twice.
    const int error = errno;
    ::unlink(to.c_str());
    return error;
}

}  // namespace cartivo::host
