// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <filesystem>
#include <fstream>

#include "bench/bench.h"
#include "host/host_setup.h"
#include "tests/support/temp_prefix.h"
#include "ui/file_list.h"

namespace fs = std::filesystem;

namespace cartivo::bench {

void RunFileListBenchmarks(int argc, char** argv) {
    if (!getenv("DISPLAY") && !getenv("WAYLAND_DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    test::TempPrefix prefix;
    const fs::path folder = prefix.driveC() / "ROMS";
    fs::create_directories(folder);
    const char* extensions[] = {".bin", ".txt", ".nfo", ".png"};  // one in four matches
    for (int i = 0; i < 20000; ++i) {
        std::ofstream(folder / ("game" + std::to_string(i) + extensions[i % 4]));
    }
    const std::unique_ptr<host::Host> madeHost =
        host::MakeHost({prefix.path(), std::vector<fs::path>{}, nullptr, {}});
    host::Host& host = *madeHost;

    const double ours = MedianMilliseconds(7, [&] {
        ui::FileList list(host, "*.md;*.smd;*.bin;*.zip;*.mgd", nullptr);
        list.SetPath("C:\\ROMS");
        if (list.count() != 5000)
            throw std::runtime_error("wrong number of files listed");
    });
    const double reference = MedianMilliseconds(7, [&] {
        std::size_t count = 0;
        for (const auto& entry : fs::directory_iterator(folder)) {
            count += entry.path().filename().string().empty() ? 0 : 1;
        }
        if (count != 20000)
            throw std::runtime_error("wrong number of files");
    });
    PrintFigure("fill File1: 20,000 files, 5,000 matching, vs listing", ours, reference);
}

}  // namespace cartivo::bench
