// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/unimpl/no_host.h"
#include "host/unpack_files.h"

namespace fs = std::filesystem;

namespace cartivo::host {

struct UnpackPaths::Drives {};

UnpackPaths::UnpackPaths() {
    ThrowNoHost("Cannot read the drives");
}

UnpackPaths::~UnpackPaths() = default;

fs::path UnpackPaths::NativeName(const std::string& path) const {
    ThrowNoHost("Cannot find " + path);
}

HeldStopRequests::HeldStopRequests() {
    ThrowNoHost("Cannot hold back the requests to stop");
}

bool HeldStopRequests::Requested() const {
    ThrowNoHost("Cannot tell whether a stop was asked for");
}

struct Utf8Characters::Previous {};

Utf8Characters::Utf8Characters() {
    ThrowNoHost("Cannot read names in UTF-8");
}

Utf8Characters::~Utf8Characters() = default;

HeldFolder::HeldFolder(const fs::path& folder) {
    ThrowNoHost("Cannot open " + folder.string());
}

HeldFolder::~HeldFolder() = default;

std::vector<std::string> NamesIn(const fs::path& folder, std::error_code&) {
    ThrowNoHost("Cannot read " + folder.string());
}

fs::path MakeUniqueFolder(const fs::path& folder, std::string_view, int&) {
    ThrowNoHost("Cannot make a folder in " + folder.string());
}

NewFile::~NewFile() = default;

int NewFile::Create(const fs::path& path) {
    ThrowNoHost("Cannot make " + path.string());
}

int NewFile::Write(std::string_view) {
    ThrowNoHost("Cannot write a file");
}

int NewFile::Close() {
    ThrowNoHost("Cannot close a file");
}

int MoveWithoutReplacing(const fs::path& from, const fs::path& to) {
    ThrowNoHost("Cannot move " + from.string() + " to " + to.string());
}

}  // namespace cartivo::host
