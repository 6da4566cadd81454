// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace cartivo::bench {

// Median wall time of the action in milliseconds.
inline double MedianMilliseconds(int runs, const std::function<void()>& action) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        action();
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// One figure a line: name, our median, the reference's median, their ratio.
inline void PrintFigure(const std::string& name, double ours, double reference,
                        const char* unit = "ms") {
    if (reference > 0) {
        std::printf("%-52s %10.3f %s %10.3f %s   ratio %.2f\n", name.c_str(), ours, unit, reference,
                    unit, ours / reference);
    } else {
        std::printf("%-52s %10.3f %s\n", name.c_str(), ours, unit);
    }
    std::fflush(stdout);
}

void RunUnpackBenchmarks();
void RunStartupBenchmarks(const std::string& self);
void RunFileListBenchmarks(int argc, char** argv);
int ShowOneWindow(int argc, char** argv, const std::string& which);

}  // namespace cartivo::bench
