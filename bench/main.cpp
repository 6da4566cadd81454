// SPDX-License-Identifier: GPL-3.0-or-later
// cartivo-bench: prints the launcher's speed figures beside a reference for each.
#include <string>

#include "bench/bench.h"
#include "host/host.h"
#include "host/linux/program_start.h"

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--show") {
        return cartivo::bench::ShowOneWindow(argc, argv, argv[2]);
    }
    std::printf("%-52s %13s %13s\n", "figure", "Cartivo", "reference");
    cartivo::bench::RunUnpackBenchmarks();
    cartivo::bench::RunStartupBenchmarks(
        (cartivo::host::OwnProgramFolder() / "cartivo-bench").string());
    cartivo::bench::RunFileListBenchmarks(argc, argv);
    return 0;
}
