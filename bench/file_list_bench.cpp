// SPDX-License-Identifier: GPL-3.0-or-later
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <QApplication>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>

#include "bench/bench.h"
#include "host/ascii_case.h"
#include "host/dos_pattern.h"
#include "host/host_setup.h"
#include "tests/support/temp_prefix.h"
#include "ui/directory_list.h"
#include "ui/file_list.h"

namespace fs = std::filesystem;

namespace cartivo::bench {

namespace {

constexpr const char* kRomPattern = "*.md;*.smd;*.bin;*.zip;*.mgd";
constexpr int kPairs = 15;

struct FolderCloser {
    void operator()(DIR* folder) const { ::closedir(folder); }
};

// Whether the entry is an ordinary file or a link to one; the file system is asked only when
// the listing's type leaves it open.
bool IsOrdinaryFile(DIR* folder, const dirent& entry) {
    if (entry.d_type == DT_REG)
        return true;
    if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN)
        return false;
    struct stat info {};
    return ::fstatat(::dirfd(folder), entry.d_name, &info, 0) == 0 && S_ISREG(info.st_mode);
}

// What the file list asks of the host, done straight on the folder: its entries read with
// readdir, hidden names left out, the same matching, ordinary files only, and the same
// case-blind sort. What the fill takes beyond it is the list's items and their texts.
std::vector<std::string> MatchingFiles(const fs::path& folder, const std::string& patterns) {
    const std::unique_ptr<DIR, FolderCloser> listing(::opendir(folder.c_str()));
    if (!listing)
        throw std::runtime_error("cannot read " + folder.string());
    const host::DosPatternList wanted(patterns);
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(listing.get())) {
        const std::string_view name = entry->d_name;
        if (name.starts_with('.') || !wanted.Matches(name) ||
            !IsOrdinaryFile(listing.get(), *entry))
            continue;
        names.emplace_back(name);
    }
    host::SortIgnoringCase(names);
    return names;
}

// A bare std::filesystem listing of the folder, the names only.
void BareListing(const fs::path& folder) {
    std::size_t count = 0;
    for (const auto& entry : fs::directory_iterator(folder))
        count += entry.path().filename().string().empty() ? 0 : 1;
    if (count == 0)
        throw std::runtime_error("no entries in " + folder.string());
}

// The file list filled from the DOS path beside its reference on the same native folder, in
// turn; both must find the same files.
PairedMedians FillFileListBesideReference(host::Host& host, const std::string& pattern,
                                          const std::string& path, const fs::path& folder) {
    const std::size_t expected = MatchingFiles(folder, pattern).size();
    return InterleavedMedians(
        kPairs,
        [&] {
            ui::FileList list(host, pattern, nullptr);
            list.SetPath(path);
            if (static_cast<std::size_t>(list.count()) != expected)
                throw std::runtime_error("wrong number of files listed in " + path);
        },
        [&] {
            if (MatchingFiles(folder, pattern).size() != expected)
                throw std::runtime_error("wrong number of files matched in " + folder.string());
        });
}

void MakeFiles(const fs::path& folder, int count, const std::vector<std::string>& extensions) {
    fs::create_directories(folder);
    for (int i = 0; i < count; ++i) {
        std::ofstream(folder / ("game" + std::to_string(i) + extensions[i % extensions.size()]));
    }
}

}  // namespace

void RunFileListBenchmarks(int argc, char** argv) {
    if (!getenv("DISPLAY") && !getenv("WAYLAND_DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    test::TempPrefix prefix;
    const fs::path mixed = prefix.driveC() / "ROMS";
    MakeFiles(mixed, 20000, {".bin", ".txt", ".nfo", ".png"});  // one in four matches
    const fs::path collection = prefix.driveC() / "GAMES";
    MakeFiles(collection, 10000, {".bin", ".md", ".smd", ".zip", ".BIN"});
    // Z: is the whole file system, as a new prefix has it.
    const std::unique_ptr<host::Host> madeHost =
        host::MakeHost({prefix.path(), std::vector<fs::path>{}});
    host::Host& host = *madeHost;

    PrintFigure("fill File1: 20,000 files, 5,000 matching, vs readdir",
                FillFileListBesideReference(host, kRomPattern, "C:\\ROMS", mixed));
    PrintFigure("fill File1: 10,000 ROMs, all matching, vs readdir",
                FillFileListBesideReference(host, kRomPattern, "C:\\GAMES", collection));
    PrintFigure("fill File1: Z:\\ root, *.*, vs readdir",
                FillFileListBesideReference(host, "*.*", "Z:\\", "/"));
    // The host's own part of the fill, which the reference stands for.
    const PairedMedians listing = InterleavedMedians(
        kPairs, [&] { host.ListFiles("C:\\ROMS", kRomPattern); },
        [&] { MatchingFiles(mixed, kRomPattern); });
    PrintFigure("host ListFiles: 20,000 files, 5,000 match, readdir", listing);
    const PairedMedians folders = InterleavedMedians(
        kPairs,
        [&] {
            ui::DirectoryList list(host, nullptr);
            list.SetPath("Z:\\");
        },
        [] { BareListing("/"); });
    PrintFigure("fill Dir1: Z:\\ root vs listing", folders);
}

}  // namespace cartivo::bench
