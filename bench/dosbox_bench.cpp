// SPDX-License-Identifier: GPL-3.0-or-later
// cartivo-dosbox-bench: the loop speed of a tiny DOS program started through the host, beside
// the same program in DOSBox started by hand with DOSBox's fastest settings, and their ratio.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/bench.h"
#include "host/host_setup.h"
#include "tests/support/temp_prefix.h"

extern char** environ;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace cartivo::bench {
namespace {

// BUSYLOOP.COM counts for 91 BIOS ticks of 1/18.2065 s each.
constexpr double kCountingSeconds = 91 / 18.2065;
constexpr int kRuns = 3;

double LoopsPerSecond(const fs::path& folder) {
    const std::string count = test::ReadFile(folder / "BUSYOUT.TXT");
    fs::remove(folder / "BUSYOUT.TXT");
    if (count.empty())
        throw std::runtime_error("BUSYLOOP.COM wrote no count in " + folder.string());
    return std::stod(count) / kCountingSeconds;
}

double ThroughTheHost(host::Host& host, const fs::path& folder) {
    const int task = host.StartProgram("BUSYLOOP.COM", host::WindowStyle::Normal,
                                       host::ErrorOutput::Capture, host::TaskFollowUp::Awaited);
    if (!host.WaitForTask(task, 120s))
        throw std::runtime_error("DOSBox started by the host did not end");
    return LoopsPerSecond(folder);
}

// DOSBox as a user who knows it would start it for full speed.
double ByHand(const fs::path& prefix, const fs::path& folder) {
    const fs::path conf = prefix / "by-hand.conf";
    test::WriteFile(conf, "[cpu]\ncore=dynamic\ncycles=max\n[autoexec]\n@echo off\nmount c \"" +
                              folder.string() + "\"\nc:\nBUSYLOOP.COM\nexit\n");
    std::vector<std::string> words = {"dosbox", "-conf", conf.string()};
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int result = posix_spawnp(&pid, "dosbox", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (result != 0)
        throw std::runtime_error("dosbox cannot be started");
    int status = 0;
    waitpid(pid, &status, 0);
    return LoopsPerSecond(folder);
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace
}  // namespace cartivo::bench

int main() {
    using namespace cartivo;
    // No window and no sound device are needed to count loops.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    try {
        test::TempPrefix prefix;
        const fs::path folder = prefix.driveC() / "BENCH";
        fs::create_directories(folder);
        fs::copy_file(fs::path(CARTIVO_FIXTURE_DIR) / "BUSYLOOP.COM", folder / "BUSYLOOP.COM");
        const std::unique_ptr<host::Host> host =
            host::MakeHost({prefix.path(), std::vector<fs::path>{}, nullptr, {}});
        host->ChangeDirectory("C:\\BENCH");
        std::vector<double> ours;
        std::vector<double> byHand;
        // Alternating, so that a machine busy for a while slows both alike.
        for (int i = 0; i < bench::kRuns; ++i) {
            ours.push_back(bench::ThroughTheHost(*host, folder));
            byHand.push_back(bench::ByHand(prefix.path(), folder));
        }
        std::printf("%-52s %13s %13s\n", "figure", "Cartivo", "by hand");
        bench::PrintFigure("DOS busy loop in DOSBox (median of 3, 5 s each)",
                           bench::Median(ours) / 1e6, bench::Median(byHand) / 1e6, "M loops/s");
    } catch (const std::exception& error) {
        std::fprintf(stderr, "cartivo-dosbox-bench: %s\n", error.what());
        return 1;
    }
    return 0;
}
