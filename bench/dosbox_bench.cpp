// SPDX-License-Identifier: GPL-3.0-or-later
// cartivo-dosbox-bench: the loop speed of a tiny DOS program started through the host with
// Cartivo's settings, beside the same program in DOSBox started by hand with the fastest
// setting whose DOS clock keeps to real time, and the ratio of the two. Speed is counted by
// real time and by the DOS clock's BIOS ticks, and the clock's error is shown.
//
//   cartivo-dosbox-bench                        searches for the fastest true-clock setting
//   cartivo-dosbox-bench "cycles=fixed 300000"  takes that [cpu] line as the setting by hand
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/bench.h"
#include "bench/child_process.h"
#include "host/host_setup.h"
#include "tests/support/temp_prefix.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace cartivo::bench {
namespace {

// BUSYLOOP.COM counts for 91 BIOS ticks of 1/18.2065 s each.
constexpr double kDosSeconds = 91 / 18.2065;
constexpr int kRuns = 3;
// A clock further off than this makes an emulator that paces itself by it run slow.
constexpr double kTrueClock = 0.02;

// One count of BUSYLOOP.COM.
struct Count {
    double loops = 0;
    double realSeconds = 0;  // between the files that mark its start and its end

    double PerRealSecond() const { return loops / realSeconds; }
    double PerDosSecond() const { return loops / kDosSeconds; }
    // How much faster than real time the DOS clock ran: negative when slow.
    double ClockError() const { return kDosSeconds / realSeconds - 1; }
};

double ChangeTime(const fs::path& file) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0)
        throw std::runtime_error("BUSYLOOP.COM did not write " + file.string());
    return static_cast<double>(info.st_mtim.tv_sec) + info.st_mtim.tv_nsec / 1e9;
}

Count ReadCount(const fs::path& folder) {
    const std::string loops = test::ReadFile(folder / "BUSYOUT.TXT");
    if (loops.empty())
        throw std::runtime_error("BUSYLOOP.COM wrote no count in " + folder.string());
    Count count{std::stod(loops),
                ChangeTime(folder / "BUSYOUT.TXT") - ChangeTime(folder / "BUSYGO.TXT")};
    fs::remove(folder / "BUSYOUT.TXT");
    fs::remove(folder / "BUSYGO.TXT");
    return count;
}

Count ThroughTheHost(host::Host& host, const fs::path& folder) {
    const int task = host.StartProgram("BUSYLOOP.COM", host::WindowStyle::Normal,
                                       host::ErrorOutput::Capture, host::TaskFollowUp::Awaited);
    if (!host.WaitForTask(task, 120s))
        throw std::runtime_error("DOSBox started by the host did not end");
    return ReadCount(folder);
}

// DOSBox as a user who knows it would start it, with the dynamic core and the [cpu] line.
Count ByHand(const fs::path& prefix, const fs::path& folder, const std::string& setting) {
    const fs::path conf = prefix / "by-hand.conf";
    test::WriteFile(conf, "[cpu]\ncore=dynamic\n" + setting +
                              "\n[midi]\nmididevice=none\n[autoexec]\n@echo off\nmount c \"" +
                              folder.string() + "\" > nul\nc:\nBUSYLOOP.COM\nexit\n");
    const std::vector<std::string> words = {"dosbox", "-conf", conf.string()};
    host::SpawnActions actions;
    posix_spawn_file_actions_addopen(actions.get(), STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(actions.get(), STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const pid_t pid = Spawn(words, &actions);
    int status = 0;
    waitpid(pid, &status, 0);
    return ReadCount(folder);
}

void PrintCount(const std::string& name, const Count& count) {
    std::printf("%-40s %8.2f M loops/s real %8.2f M loops/s DOS   clock %+6.2f %%\n", name.c_str(),
                count.PerRealSecond() / 1e6, count.PerDosSecond() / 1e6, count.ClockError() * 100);
    std::fflush(stdout);
}

// The fastest of DOSBox's settings by hand whose clock keeps within kTrueClock of real time:
// "max", which paces itself, "auto", and fixed values around and beyond what a host keeps up
// with.
std::string FastestTrueClockSetting(const fs::path& prefix, const fs::path& folder) {
    const std::vector<std::string> candidates = {
        "cycles=max",          "cycles=max 105%",     "cycles=auto",         "cycles=fixed 200000",
        "cycles=fixed 250000", "cycles=fixed 275000", "cycles=fixed 300000", "cycles=fixed 325000",
        "cycles=fixed 350000", "cycles=fixed 400000", "cycles=fixed 500000", "cycles=fixed 700000"};
    std::optional<std::string> best;
    double bestSpeed = 0;
    std::printf("Settings by hand, once each:\n");
    for (const std::string& candidate : candidates) {
        const Count count = ByHand(prefix, folder, candidate);
        PrintCount(candidate, count);
        if (std::abs(count.ClockError()) <= kTrueClock && count.PerRealSecond() > bestSpeed) {
            best = candidate;
            bestSpeed = count.PerRealSecond();
        }
    }
    if (!best)
        throw std::runtime_error("no setting kept the DOS clock within 2 % of real time");
    return *best;
}

const Count& MedianBySpeed(std::vector<Count>& counts) {
    std::sort(counts.begin(), counts.end(),
              [](const Count& a, const Count& b) { return a.PerRealSecond() < b.PerRealSecond(); });
    return counts[counts.size() / 2];
}

}  // namespace
}  // namespace cartivo::bench

int main(int argc, char** argv) {
    using namespace cartivo;
    // No window and no sound device are needed to count loops.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    try {
        test::TempPrefix prefix;
        const fs::path folder = prefix.driveC() / "BENCH";
        fs::create_directories(folder);
        fs::copy_file(fs::path(CARTIVO_FIXTURE_DIR) / "BUSYLOOP.COM", folder / "BUSYLOOP.COM");
        const std::string byHand =
            argc > 1 ? argv[1] : bench::FastestTrueClockSetting(prefix.path(), folder);
        const std::unique_ptr<host::Host> host =
            host::MakeHost({prefix.path(), std::vector<fs::path>{}});
        host->ChangeDirectory("C:\\BENCH");
        std::vector<bench::Count> ours;
        std::vector<bench::Count> theirs;
        std::printf("\nCartivo beside \"%s\" by hand, alternating:\n", byHand.c_str());
        // Alternating, so that a machine busy for a while slows both alike.
        for (int i = 0; i < bench::kRuns; ++i) {
            ours.push_back(bench::ThroughTheHost(*host, folder));
            bench::PrintCount("Cartivo", ours.back());
            theirs.push_back(bench::ByHand(prefix.path(), folder, byHand));
            bench::PrintCount(byHand, theirs.back());
        }
        const bench::Count& ourMedian = bench::MedianBySpeed(ours);
        const bench::Count& theirMedian = bench::MedianBySpeed(theirs);
        std::printf("\n%-52s %13s %13s\n", "figure (median of 3, 5 s each)", "Cartivo", "by hand");
        bench::PrintFigure("DOS busy loop by real time", ourMedian.PerRealSecond() / 1e6,
                           theirMedian.PerRealSecond() / 1e6, "M loops/s");
        bench::PrintFigure("DOS busy loop by BIOS ticks", ourMedian.PerDosSecond() / 1e6,
                           theirMedian.PerDosSecond() / 1e6, "M loops/s");
        std::printf("%-52s %+10.2f %%  %+10.2f %%\n", "DOS clock's error against real time",
                    ourMedian.ClockError() * 100, theirMedian.ClockError() * 100);
        // A fixed value close to what the host keeps up with holds its clock on one run and
        // loses it on the next: the figure by hand is then no true-clock speed.
        if (std::abs(theirMedian.ClockError()) > bench::kTrueClock)
            std::printf("The setting by hand lost its true clock in this comparison.\n");
    } catch (const std::exception& error) {
        std::fprintf(stderr, "cartivo-dosbox-bench: %s\n", error.what());
        return 1;
    }
    return 0;
}
