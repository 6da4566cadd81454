// SPDX-License-Identifier: GPL-3.0-or-later
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "bench/bench.h"
#include "host/host_setup.h"
#include "host/qt/qt_message_box.h"
#include "tests/support/temp_prefix.h"
#include "ui/main_window.h"
#include "ui/period_look.h"

extern char** environ;
namespace fs = std::filesystem;

namespace cartivo::bench {

namespace {

struct ChildRun {
    double milliseconds = 0;
    double peakMebibytes = 0;
};

// Starts this benchmark again as a child that opens one window and ends once it is shown.
ChildRun TimeChild(const std::string& self, const std::string& which) {
    std::vector<std::string> arguments = {self, "--show", which};
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    int report[2];
    if (pipe(report) != 0)
        throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, report[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, report[0]);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = -1;
    const int started = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(report[1]);
    if (started != 0)
        throw std::runtime_error("cannot start " + self);
    int status = 0;
    waitpid(pid, &status, 0);
    ChildRun run;
    run.milliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    char text[64] = {};
    const ssize_t got = read(report[0], text, sizeof text - 1);
    close(report[0]);
    run.peakMebibytes = got > 0 ? std::atof(text) / 1024.0 : 0.0;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error("the " + which + " window did not open");
    }
    return run;
}

long PeakResidentKibibytes() {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return 0;
    char line[256];
    long peak = 0;
    while (std::fgets(line, sizeof line, status)) {
        if (std::sscanf(line, "VmHWM: %ld kB", &peak) == 1)
            break;
    }
    std::fclose(status);
    return peak;
}

}  // namespace

int ShowOneWindow(int argc, char** argv, const std::string& which) {
    QApplication application(argc, argv);
    std::unique_ptr<QWidget> window;
    std::unique_ptr<host::Host> host;
    host::QtMessageBoxPresenter boxes;
    if (which == "cartivo") {
        ui::ApplyPeriodLook(application);
        host::HostSetup setup;
        setup.boxes = &boxes;
        host = host::MakeHost(std::move(setup));
        auto main = std::make_unique<ui::MainWindow>(*host);
        if (!main->Load())
            return 1;
        window = std::move(main);
    } else {
        // The least window that shows a line of text, so both pay for the fonts.
        window = std::make_unique<QWidget>();
        window->setWindowTitle("bare");
        window->setFixedSize(417, 247);
        new QLabel("Sega Genesis Cartivo 1.3 for Genem 0.17 DOS", window.get());
    }
    window->show();
    QTimer::singleShot(0, &application, [] { QCoreApplication::exit(0); });
    const int result = application.exec();
    std::printf("%ld\n", PeakResidentKibibytes());
    return result;
}

void RunStartupBenchmarks(const std::string& self) {
    test::TempPrefix prefix;
    fs::create_directories(prefix.driveC() / "EMU");
    test::WriteScript(prefix.driveC() / "EMU" / "genem.exe", "exit 0\n");
    test::WriteFile(prefix.driveC() / "Cartivo.ini",
                    "[Genesis Cartivo for Windows 95 V1.3] by R.DORVANE\r\nC:\\EMU\\genem.exe\r\n"
                    "1 - USA text in game\r\n2\r\n0\r\n0\r\n100\r\n100\r\n0\r\n0\r\n0\r\n");
    if (!getenv("DISPLAY") && !getenv("WAYLAND_DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 0);

    std::vector<ChildRun> cartivo, bare;
    for (int i = 0; i < 25; ++i) {
        cartivo.push_back(TimeChild(self, "cartivo"));
        bare.push_back(TimeChild(self, "bare"));
    }
    auto median = [](std::vector<ChildRun> runs, double ChildRun::*field) {
        std::sort(runs.begin(), runs.end(),
                  [field](const ChildRun& a, const ChildRun& b) { return a.*field < b.*field; });
        return runs[runs.size() / 2].*field;
    };
    PrintFigure("start-up to main window shown vs bare Qt window",
                median(cartivo, &ChildRun::milliseconds), median(bare, &ChildRun::milliseconds));
    PrintFigure("peak memory at start-up vs bare Qt window",
                median(cartivo, &ChildRun::peakMebibytes), median(bare, &ChildRun::peakMebibytes),
                "MiB");
}

}  // namespace cartivo::bench
