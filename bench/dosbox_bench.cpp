// SPDX-License-Identifier: GPL-3.0-or-later
// cartivo-dosbox-bench: the loop speed of a tiny DOS program started through the host with
// Cartivo's settings, beside the same program in DOSBox started by hand with the fastest
// setting whose DOS clock keeps to real time, and the ratio of the two. Speed is counted by
// real time and by the DOS clock's BIOS ticks, and the clock's error is shown.
//
//   cartivo-dosbox-bench                        beside a range of settings by hand
//   cartivo-dosbox-bench "cycles=fixed 300000"  beside only the [cpu] lines given
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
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
// Rounds over all the settings: "max" paces itself anew on every run, and its speed from one
// run to the next spreads wider than three runs' median evens out.
constexpr int kRuns = 5;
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

// Every count of one setting, from rounds spread over the whole run.
struct Counts {
    std::string name;
    std::vector<Count> counts;

    Count Median() const {
        std::vector<Count> sorted = counts;
        std::sort(sorted.begin(), sorted.end(), [](const Count& a, const Count& b) {
            return a.PerRealSecond() < b.PerRealSecond();
        });
        return sorted[sorted.size() / 2];
    }
    // The slowest and the fastest round by real time: how far runs of one setting spread.
    std::pair<double, double> Spread() const {
        const auto [slowest, fastest] = std::minmax_element(
            counts.begin(), counts.end(),
            [](const Count& a, const Count& b) { return a.PerRealSecond() < b.PerRealSecond(); });
        return {slowest->PerRealSecond(), fastest->PerRealSecond()};
    }
    double WorstClockError() const {
        double worst = 0;
        for (const Count& count : counts) {
            if (std::abs(count.ClockError()) > std::abs(worst))
                worst = count.ClockError();
        }
        return worst;
    }
    bool KeptTrueClock() const { return std::abs(WorstClockError()) <= kTrueClock; }
};

// A fixed value runs faster than "max" only while the host keeps up with it, and how much this
// host keeps up with changes from one minute to the next: one lucky run would crown a value
// that loses its clock on the next. So each round runs every setting once, in an order turned
// by one each round, and a setting counts as true-clock only when it kept its clock in every
// round.
std::vector<Counts> Rounds(const std::vector<std::string>& settings, int rounds,
                           const std::function<Count(const std::string&)>& count) {
    std::vector<Counts> all;
    for (const std::string& setting : settings)
        all.push_back({setting, {}});
    for (int round = 0; round < rounds; ++round) {
        std::printf("Round %d of %d:\n", round + 1, rounds);
        for (std::size_t i = 0; i < all.size(); ++i) {
            Counts& setting = all[(i + round) % all.size()];
            setting.counts.push_back(count(setting.name));
            PrintCount(setting.name, setting.counts.back());
        }
    }
    return all;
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
        const std::unique_ptr<host::Host> host =
            host::MakeHost({prefix.path(), std::vector<fs::path>{}});
        host->ChangeDirectory("C:\\BENCH");

        constexpr std::string_view kCartivo = "Cartivo";
        // "max", which paces itself, "auto", and fixed values around and beyond what a host
        // keeps up with; or only the [cpu] lines given.
        std::vector<std::string> settings = {std::string(kCartivo)};
        if (argc > 1) {
            settings.insert(settings.end(), argv + 1, argv + argc);
        } else {
            settings.insert(settings.end(),
                            {"cycles=max", "cycles=max 105%", "cycles=auto", "cycles=fixed 250000",
                             "cycles=fixed 275000", "cycles=fixed 300000", "cycles=fixed 325000",
                             "cycles=fixed 350000", "cycles=fixed 400000", "cycles=fixed 500000",
                             "cycles=fixed 700000"});
        }
        const std::vector<bench::Counts> all =
            bench::Rounds(settings, bench::kRuns, [&](const std::string& setting) {
                return setting == kCartivo ? bench::ThroughTheHost(*host, folder)
                                           : bench::ByHand(prefix.path(), folder, setting);
            });

        std::printf("\n%-40s %14s %14s %15s %12s\n", "setting (median of rounds)", "M loops/s real",
                    "M loops/s DOS", "rounds' spread", "worst clock");
        const bench::Counts* best = nullptr;
        for (const bench::Counts& setting : all) {
            const bench::Count median = setting.Median();
            const auto [slowest, fastest] = setting.Spread();
            std::printf("%-40s %14.2f %14.2f %7.1f-%-7.1f %+10.2f %%%s\n", setting.name.c_str(),
                        median.PerRealSecond() / 1e6, median.PerDosSecond() / 1e6, slowest / 1e6,
                        fastest / 1e6, setting.WorstClockError() * 100,
                        setting.KeptTrueClock() ? "" : "  (lost its clock)");
            if (setting.name != kCartivo && setting.KeptTrueClock() &&
                (!best || median.PerRealSecond() > best->Median().PerRealSecond()))
                best = &setting;
        }
        if (!best)
            throw std::runtime_error(
                "no setting by hand kept the DOS clock within 2 % of real time");

        const bench::Counts& ours = all.front();
        std::printf("\n%-52s %13s %13s\n", "Cartivo beside the fastest true-clock setting",
                    "Cartivo", best->name.c_str());
        bench::PrintFigure("DOS busy loop by real time", ours.Median().PerRealSecond() / 1e6,
                           best->Median().PerRealSecond() / 1e6, "M loops/s");
        bench::PrintFigure("DOS busy loop by BIOS ticks", ours.Median().PerDosSecond() / 1e6,
                           best->Median().PerDosSecond() / 1e6, "M loops/s");
        std::printf("%-52s %+10.2f %%  %+10.2f %%\n", "DOS clock's worst error against real time",
                    ours.WorstClockError() * 100, best->WorstClockError() * 100);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "cartivo-dosbox-bench: %s\n", error.what());
        return 1;
    }
    return 0;
}
