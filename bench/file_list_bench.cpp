// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <filesystem>
#include <fstream>

#include "bench/bench.h"
#include "host/host_setup.h"
#include "tests/support/temp_prefix.h"
#include "ui/directory_list.h"
#include "ui/file_list.h"

namespace fs = std::filesystem;

namespace cartivo::bench {

namespace {

constexpr const char* kRomPattern = "*.md;*.smd;*.bin;*.zip;*.mgd";

// A bare std::filesystem listing of the folder, the names only.
double BareListing(const fs::path& folder, std::size_t expected) {
    return MedianMilliseconds(15, [&] {
        std::size_t count = 0;
        for (const auto& entry : fs::directory_iterator(folder)) {
            count += entry.path().filename().string().empty() ? 0 : 1;
        }
        if (count != expected)
            throw std::runtime_error("wrong number of files in " + folder.string());
    });
}

double FillFileList(host::Host& host, const std::string& pattern, const std::string& path,
                    int expected) {
    return MedianMilliseconds(15, [&] {
        ui::FileList list(host, pattern, nullptr);
        list.SetPath(path);
        if (expected >= 0 && list.count() != expected)
            throw std::runtime_error("wrong number of files listed in " + path);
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

    PrintFigure("fill File1: 20,000 files, 5,000 matching, vs listing",
                FillFileList(host, kRomPattern, "C:\\ROMS", 5000), BareListing(mixed, 20000));
    PrintFigure("fill File1: 10,000 ROMs, all matching, vs listing",
                FillFileList(host, kRomPattern, "C:\\GAMES", 10000),
                BareListing(collection, 10000));

    std::size_t rootEntries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/"))
        ++rootEntries;
    PrintFigure("fill File1: Z:\\ root, *.*, vs listing", FillFileList(host, "*.*", "Z:\\", -1),
                BareListing("/", rootEntries));
    const double folders = MedianMilliseconds(15, [&] {
        ui::DirectoryList list(host, nullptr);
        list.SetPath("Z:\\");
    });
    PrintFigure("fill Dir1: Z:\\ root vs listing", folders, BareListing("/", rootEntries));
}

}  // namespace cartivo::bench
