// SPDX-License-Identifier: GPL-3.0-or-later
// The Linux form: emulator_stand_in writes started-as.txt, then args.txt whole and last, its
// arguments and its working folder one a line.
#include "tests/support/stand_in_start.h"

#include <chrono>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;

namespace cartivo::test {

std::optional<StandInStart> AwaitStandInStart(const fs::path& folder) {
    for (int i = 0; i < 200 && !StandInStarted(folder); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    if (!StandInStarted(folder))
        return std::nullopt;
    StandInStart start;
    std::ifstream name(folder / "started-as.txt");
    std::getline(name, start.startedAs);
    std::ifstream in(folder / "args.txt");
    for (std::string line; std::getline(in, line);)
        start.arguments.push_back(line);
    if (!start.arguments.empty()) {
        start.workingFolder = start.arguments.back();
        start.arguments.pop_back();
    }
    return start;
}

bool StandInStarted(const fs::path& folder) {
    return fs::exists(folder / "args.txt");
}

void ForgetStandInStart(const fs::path& folder) {
    fs::remove(folder / "args.txt");
}

}  // namespace cartivo::test
