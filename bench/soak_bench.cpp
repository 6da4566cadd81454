// SPDX-License-Identifier: GPL-3.0-or-later
// cartivo-soak: presses Run on the real main window many times, with plain and packed images,
// and prints what piles up: zombies, open files, resident memory, tasks, leftovers in the prefix.
// Needs a display; bench/soak.sh starts one on Xvfb.
#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <QPushButton>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>

#include "host/host_setup.h"
#include "tests/support/scripted_message_box.h"
#include "tests/support/temp_prefix.h"
#include "tests/support/zip_files.h"
#include "ui/main_window.h"
#include "ui/period_look.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// The printed labels spell out 100, 1,000 and 50 as fixed text, so a change to these counts needs
// the labels changed too.
constexpr int kPlainRuns = 1000;
constexpr int kPackedRuns = 50;
// By this run the costs of first use are mostly paid, so growth from here to the last plain run is
// what each Run leaves behind: 900 KiB more over 900 runs is 1 KiB a run.
constexpr int kEarlyRun = 100;

struct Reading {
    int zombies = 0;
    int openFiles = 0;
    long residentKibibytes = 0;
    std::size_t knownTasks = 0;
};

// Counts only this process's own children. Entries of /proc that are no process, or whose process
// ended during the scan, yield no stat line and are skipped.
int ZombieChildren() {
    int zombies = 0;
    const std::string parent = std::to_string(getpid());
    for (const auto& entry : fs::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line))
            continue;
        // The command name is in parentheses and may hold blanks; the fields follow it.
        const std::size_t close = line.rfind(')');
        // The last parenthesis is sought because the name may hold one itself: in "71 (a) b) Z 40"
        // the fields read are Z and 40.
        if (close == std::string::npos)
            continue;
        char state = 0;
        long ppid = 0;
        if (std::sscanf(line.c_str() + close + 1, " %c %ld", &state, &ppid) == 2 && state == 'Z' &&
            std::to_string(ppid) == parent) {
            ++zombies;
        }
    }
    return zombies;
}

// The count includes the descriptor the listing itself holds open. Each reading has that one
// extra, so differences between readings stand.
int OpenFiles() {
    int count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

// Gives -1 when the status has no VmRSS line. Otherwise stol skips the blanks after the
// six-character label and stops before the unit, so "VmRSS:   51234 kB" gives 51234.
long ResidentKibibytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmRSS:"))
            return std::stol(line.substr(6));
    }
    return -1;
}

Reading Read(const cartivo::host::Host& host) {
    // The values fill Reading by position, so their order must follow its fields.
    return {ZombieChildren(), OpenFiles(), ResidentKibibytes(), host.TaskCount()};
}

void Print(const char* when, const Reading& reading) {
    std::printf("%-28s zombies %3d   open files %4d   resident %7ld KiB   known tasks %zu\n", when,
                reading.zombies, reading.openFiles, reading.residentKibibytes, reading.knownTasks);
    std::fflush(stdout);
}

// Lets the started emulators end and the watcher reap them before a reading.
void Settle(const cartivo::host::Host& host) {
    // Gives up after 200 waits of 10 ms, about two seconds. Tasks still running then show up in
    // the reading's known tasks. Events are pumped by hand because this program never enters
    // exec().
    for (int i = 0; i < 200 && host.TaskCount() > 0; ++i) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(10ms);
    }
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    cartivo::ui::ApplyPeriodLook(application);
    cartivo::test::TempPrefix prefix;
    cartivo::test::ScriptedMessageBox boxes;
    const std::unique_ptr<cartivo::host::Host> madeHost =
        cartivo::host::MakeHost({prefix.path(), {}});
    cartivo::host::Host& host = *madeHost;

    fs::create_directories(prefix.driveC() / "EMU");
    // The emulator is a script that ends at once, so the runs load the launcher and not an
    // emulator.
    cartivo::test::WriteScript(prefix.driveC() / "EMU" / "genem.exe", "exit 0\n");
    cartivo::test::WriteFile(prefix.driveC() / "ROMS" / "GAME.BIN", "cartridge image");
    cartivo::test::MakeZipWithTool(prefix.driveC() / "ROMS" / "GAME.ZIP",
                                   {{"game.bin", "packed cartridge image"}});
    // Taken before the window exists, so files made by its loading count as left over too.
    std::set<fs::path> before;
    for (const auto& entry : fs::recursive_directory_iterator(prefix.path()))
        before.insert(entry.path());

    // Declared after the host and the boxes it uses, so it is destroyed before them.
    cartivo::ui::MainWindow window(host, boxes);
    if (!window.Load())
        return 1;
    window.show();
    QCoreApplication::processEvents();
    // Run and Quit are found by their Qt object names, so renaming either in the window breaks
    // this lookup.
    auto* run = window.findChild<QPushButton*>("Run");
    window.SetEmulatorPath("C:\\EMU\\genem.exe");
    window.SetImagePath("C:\\ROMS\\GAME.BIN");
    // Boxes shown while loading stay out of the later count.
    const std::size_t boxesAtStart = boxes.shown.size();

    Print("before the first Run", Read(host));
    const auto start = std::chrono::steady_clock::now();
    for (int i = 1; i <= kPlainRuns; ++i) {
        run->click();
        QCoreApplication::processEvents();
        if (i == kEarlyRun) {
            Settle(host);
            Print("after Run 100", Read(host));
        }
    }
    const double plainSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    Settle(host);
    Print("after 1,000 Runs", Read(host));

    // The same window and host go on, so the packed reading is to be held against the one after
    // 1,000 Runs.
    window.SetImagePath("C:\\ROMS\\GAME.ZIP");
    window.SetCheck(cartivo::launch::CheckBox::ZipSupport, 1);
    const auto packedStart = std::chrono::steady_clock::now();
    for (int i = 1; i <= kPackedRuns; ++i) {
        run->click();
        QCoreApplication::processEvents();
    }
    // Read before settling, so the wait for the last tasks stays out of the packed time.
    const double packedSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - packedStart).count();
    Settle(host);
    Print("after 50 packed Runs", Read(host));
    std::printf("%-28s %.2f ms a Run, %.2f ms a packed Run\n", "time",
                plainSeconds * 1000 / kPlainRuns, packedSeconds * 1000 / kPackedRuns);

    std::printf("boxes shown during the Runs: %zu\n", boxes.shown.size() - boxesAtStart);
    // Prints three boxes at most, so a failure repeated on every Run does not flood the output.
    for (std::size_t i = boxesAtStart; i < boxes.shown.size() && i < boxesAtStart + 3; ++i)
        std::printf("  %s: %s\n", boxes.shown[i].title.c_str(), boxes.shown[i].text.c_str());
    window.findChild<QPushButton*>("Quit")->click();
    QCoreApplication::processEvents();
    std::printf("left in the prefix after Quit, beside what was there before:\n");
    int left = 0;
    // Compares paths only: a file that was there before and has since been rewritten is not
    // listed.
    for (const auto& entry : fs::recursive_directory_iterator(prefix.path())) {
        if (!before.contains(entry.path())) {
            std::printf("  %s\n", fs::relative(entry.path(), prefix.path()).c_str());
            ++left;
        }
    }
    if (left == 0)
        std::printf("  nothing\n");
    // What piled up does not change the exit status; the figures have to be read.
    return 0;
}
