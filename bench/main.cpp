// SPDX-License-Identifier: GPL-3.0-or-later
// cartivo-bench: prints the launcher's speed figures beside a reference for each.
// With names (unpack, startup, files) it runs those groups only.
#include <algorithm>
#include <string>

#include "bench/bench.h"
#include "bench/child_process.h"

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--show") {
        return cartivo::bench::ShowOneWindow(argc, argv, argv[2]);
    }
    const std::vector<std::string> groups(argv + 1, argv + argc);
    auto wanted = [&groups](const char* group) {
        return groups.empty() || std::find(groups.begin(), groups.end(), group) != groups.end();
    };
    std::printf("%-52s %13s %13s\n", "figure", "Cartivo", "reference");
    if (wanted("unpack"))
        cartivo::bench::RunUnpackBenchmarks();
    if (wanted("startup")) {
        cartivo::bench::RunStartupBenchmarks(
            (cartivo::bench::OwnProgramFolder() / "cartivo-bench").string());
    }
    if (wanted("files")) {
        // Qt takes its own options only; the group names stay out of its sight.
        int qtArgc = 1;
        cartivo::bench::RunFileListBenchmarks(qtArgc, argv);
    }
    return 0;
}
