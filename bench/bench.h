// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace cartivo::bench {

// Wall time of one run of the action in milliseconds.
inline double Milliseconds(const std::function<void()>& action) {
    const auto start = std::chrono::steady_clock::now();
    action();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

inline double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Median wall time of the action in milliseconds.
inline double MedianMilliseconds(int runs, const std::function<void()>& action) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i)
        times.push_back(Milliseconds(action));
    return Median(std::move(times));
}

struct PairedMedians {
    double ours = 0;
    double reference = 0;
};

// Median wall times in milliseconds of our action and its reference, run in turn (ours, the
// reference, ours, the reference...), so that a machine busy for a while slows both alike.
inline PairedMedians InterleavedMedians(int pairs, const std::function<void()>& ours,
                                        const std::function<void()>& reference) {
    std::vector<double> ourTimes;
    std::vector<double> referenceTimes;
    for (int i = 0; i < pairs; ++i) {
        ourTimes.push_back(Milliseconds(ours));
        referenceTimes.push_back(Milliseconds(reference));
    }
    return {Median(std::move(ourTimes)), Median(std::move(referenceTimes))};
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

inline void PrintFigure(const std::string& name, const PairedMedians& medians) {
    PrintFigure(name, medians.ours, medians.reference);
}

void RunUnpackBenchmarks();
void RunStartupBenchmarks(const std::string& self);
void RunFileListBenchmarks(int argc, char** argv);
int ShowOneWindow(int argc, char** argv, const std::string& which);

}  // namespace cartivo::bench
