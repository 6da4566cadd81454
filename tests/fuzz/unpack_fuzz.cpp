// SPDX-License-Identifier: GPL-3.0-or-later
// Archive bytes unpacked into a folder: either every file arrives or the folder stays empty,
// only regular files with upper-case 8.3 names that are not DOS devices come out, nothing is
// written beside the folder, the archive is left as it was, and no staging folder remains.

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "host/dos_name.h"
#include "host/dos_path.h"
#include "pkunzip/unpack.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/support/temp_prefix.h"

namespace fs = std::filesystem;

namespace {

using cartivo::fuzz::Fail;

constexpr std::uint64_t kSizeLimit = 8ull * 1024 * 1024;

// A folder of its own under the temporary folder, removed with everything in it.
class TempRoot {
public:
    TempRoot() {
        std::string pattern = (fs::temp_directory_path() / "cartivo-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            Fail("cannot make a temporary folder");
        path_ = pattern;
    }
    ~TempRoot() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    TempRoot(const TempRoot&) = delete;
    TempRoot& operator=(const TempRoot&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

bool IsDeviceName(const std::string& base) {
    static constexpr std::array<std::string_view, 4> kPlain = {"CON", "NUL", "AUX", "PRN"};
    if (std::find(kPlain.begin(), kPlain.end(), base) != kPlain.end())
        return true;
    return base.size() == 4 && (base.starts_with("COM") || base.starts_with("LPT")) &&
           base[3] >= '1' && base[3] <= '9';
}

// An 8.3 name as DOS opens it, in upper case, and not a device DOS would open instead.
bool IsUpperCaseShortName(const std::string& name) {
    return cartivo::host::IsShortName(name) && name == cartivo::host::ToUpperAscii(name) &&
           !IsDeviceName(name.substr(0, name.find('.')));
}

std::set<std::string> Entries(const fs::path& folder) {
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

void CheckDestination(const fs::path& destination, const std::vector<std::string>* written) {
    const std::set<std::string> names = Entries(destination);
    if (!written && !names.empty())
        Fail("a failed unpack left " + *names.begin() + " behind");
    if (written && names != std::set<std::string>(written->begin(), written->end()))
        Fail("the files in the folder are not the names the unpacker gave");
    if (written && names.size() != written->size())
        Fail("the unpacker gave one name twice");
    for (const std::string& name : names) {
        const fs::path file = destination / name;
        if (name.starts_with(".pkunzip-"))
            Fail("the staging folder " + name + " was left");
        if (!IsUpperCaseShortName(name))
            Fail("\"" + name + "\" is not an upper-case 8.3 name");
        struct stat info {};
        if (::lstat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
            Fail(name + " is not a regular file");
        if ((info.st_mode & 07777) != 0644)
            Fail(name + " does not have mode 0644");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static TempRoot root;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const fs::path archive = root.path() / "GAME.ZIP";
    const fs::path destination = root.path() / "CV.TMP";
    cartivo::test::WriteFile(archive, bytes);
    fs::create_directory(destination);

    try {
        const std::vector<std::string> written =
            cartivo::pkunzip::UnpackArchive(archive, destination, kSizeLimit);
        CheckDestination(destination, &written);
    } catch (const cartivo::pkunzip::UnpackFailure&) {
        CheckDestination(destination, nullptr);
    }

    if (Entries(root.path()) != std::set<std::string>{"GAME.ZIP", "CV.TMP"})
        Fail("something was written beside the folder");
    if (cartivo::test::ReadFile(archive) != bytes)
        Fail("the archive was changed");
    fs::remove_all(destination);
    fs::remove(archive);
    return 0;
}
