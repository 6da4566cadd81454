// SPDX-License-Identifier: GPL-3.0-or-later
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <stdexcept>

#include "bench/bare_window.h"
#include "bench/bench.h"
#include "bench/child_process.h"
#include "host/host_setup.h"
#include "host/qt/qt_message_box.h"
#include "tests/support/temp_prefix.h"
#include "ui/font_configuration.h"
#include "ui/main_window.h"
#include "ui/period_look.h"

namespace fs = std::filesystem;

namespace cartivo::bench {

namespace {

struct ChildRun {
    double milliseconds = 0;
    double cpuMilliseconds = 0;
    double peakMebibytes = 0;
    // At the first paint of a whole process: what its start took of the limits it checks.
    double descriptors = 0;
    double peakAddressMebibytes = 0;
};

double OpenDescriptors(pid_t pid) {
    std::error_code error;
    double count = 0;
    for (fs::directory_iterator it("/proc/" + std::to_string(pid) + "/fd", error), end;
         !error && it != end; it.increment(error))
        ++count;
    return count;
}

// A figure in kB of the process's status ("self" or a process id), as "VmHWM" or "VmPeak".
double StatusKibibytes(const std::string& process, const std::string& field) {
    std::ifstream status("/proc/" + process + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with(field + ":"))
            return std::stod(line.substr(field.size() + 1));
    }
    return 0;
}

double CpuMilliseconds(const rusage& usage) {
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
}

// Starts this benchmark again as a child that opens one window and ends once it is shown.
ChildRun TimeChild(const std::string& self, const std::string& which) {
    Pipe report;
    host::SpawnActions actions;
    posix_spawn_file_actions_adddup2(actions.get(), report.writeEnd.get(), STDOUT_FILENO);
    posix_spawn_file_actions_addclose(actions.get(), report.readEnd.get());
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = Spawn({self, "--show", which}, &actions);
    report.writeEnd.Reset();
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    ChildRun run;
    run.milliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    run.cpuMilliseconds = CpuMilliseconds(usage);
    char text[64] = {};
    const ssize_t got = read(report.readEnd.get(), text, sizeof text - 1);
    run.peakMebibytes = got > 0 ? std::atof(text) / 1024.0 : 0.0;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error("the " + which + " window did not open");
    }
    return run;
}

// A runtime folder in memory when the session gives none, as a desktop session's is: the
// one-window lock and socket live there, and a lock file on a disk pays for its flush.
class OwnRuntimeFolder {
public:
    OwnRuntimeFolder() {
        if (getenv("XDG_RUNTIME_DIR"))
            return;
        std::string name = "/dev/shm/cartivo-bench-XXXXXX";
        if (!mkdtemp(name.data()))
            return;  // the children fall back to Qt's own choice
        folder_ = name;
        setenv("XDG_RUNTIME_DIR", name.c_str(), 1);
    }
    ~OwnRuntimeFolder() {
        if (folder_.empty())
            return;
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
        unsetenv("XDG_RUNTIME_DIR");
    }
    OwnRuntimeFolder(const OwnRuntimeFolder&) = delete;
    OwnRuntimeFolder& operator=(const OwnRuntimeFolder&) = delete;

private:
    fs::path folder_;
};

// A display of the benchmark's own when none is given, so the whole processes have an X
// server to map their windows on.
class OwnDisplay {
public:
    OwnDisplay() {
        if (getenv("DISPLAY"))
            return;
        Pipe ready;
        host::SpawnActions actions;
        posix_spawn_file_actions_adddup2(actions.get(), ready.writeEnd.get(), 3);
        posix_spawn_file_actions_addopen(actions.get(), STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        xvfb_ = Spawn(
            {"/usr/bin/Xvfb", "-displayfd", "3", "-screen", "0", "1024x768x24", "-nolisten", "tcp"},
            &actions);
        ready.writeEnd.Reset();
        char number[16] = {};
        const ssize_t got = read(ready.readEnd.get(), number, sizeof number - 1);
        if (got <= 0)
            throw std::runtime_error("Xvfb did not start");
        setenv("DISPLAY", (":" + std::string(number, std::strcspn(number, "\n"))).c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
    }
    ~OwnDisplay() {
        if (xvfb_ <= 0)
            return;
        kill(xvfb_, SIGTERM);
        waitpid(xvfb_, nullptr, 0);
        unsetenv("DISPLAY");
        unsetenv("QT_QPA_PLATFORM");
    }
    OwnDisplay(const OwnDisplay&) = delete;
    OwnDisplay& operator=(const OwnDisplay&) = delete;

private:
    pid_t xvfb_ = -1;
};

// Hears the first paint of a window mapped on the display: each top-level window gets a
// damage report as it is made, so a paint that follows its mapping at once is not missed.
class PaintWatcher {
public:
    PaintWatcher() : connection_(xcb_connect(nullptr, nullptr), xcb_disconnect) {
        xcb_connection_t* connection = connection_.get();
        if (xcb_connection_has_error(connection))
            throw std::runtime_error("cannot connect to the X display");
        const xcb_query_extension_reply_t* damage =
            xcb_get_extension_data(connection, &xcb_damage_id);
        if (!damage || !damage->present)
            throw std::runtime_error("the X display has no DAMAGE extension");
        damageNotify_ = damage->first_event + XCB_DAMAGE_NOTIFY;
        std::free(xcb_damage_query_version_reply(
            connection, xcb_damage_query_version(connection, 1, 1), nullptr));
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        const xcb_void_cookie_t cookie = xcb_change_window_attributes_checked(
            connection, screen->root, XCB_CW_EVENT_MASK, &mask);
        if (std::unique_ptr<xcb_generic_error_t, decltype(&std::free)> error(
                xcb_request_check(connection, cookie), std::free);
            error) {
            throw std::runtime_error("cannot watch the X display");
        }
    }
    // Drops what earlier runs left.
    void Forget() {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_.get()))
            std::free(event);
        mapped_.clear();
    }
    // Whether a mapped window was painted within the time.
    bool WaitForFirstPaint(std::chrono::milliseconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        for (;;) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(connection_.get())) {
                const bool painted = Take(*event);
                std::free(event);
                if (painted)
                    return true;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                end - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return false;
            pollfd fd{xcb_get_file_descriptor(connection_.get()), POLLIN, 0};
            poll(&fd, 1, static_cast<int>(left.count()));
        }
    }

private:
    // Whether the event is the paint waited for.
    bool Take(const xcb_generic_event_t& event) {
        const int type = event.response_type & ~0x80;
        if (type == XCB_CREATE_NOTIFY) {
            const auto& created = reinterpret_cast<const xcb_create_notify_event_t&>(event);
            xcb_damage_create(connection_.get(), xcb_generate_id(connection_.get()), created.window,
                              XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
            xcb_flush(connection_.get());
        } else if (type == XCB_MAP_NOTIFY) {
            mapped_.push_back(reinterpret_cast<const xcb_map_notify_event_t&>(event).window);
        } else if (type == damageNotify_) {
            const xcb_drawable_t drawable =
                reinterpret_cast<const xcb_damage_notify_event_t&>(event).drawable;
            return std::find(mapped_.begin(), mapped_.end(), drawable) != mapped_.end();
        }
        return false;
    }

    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection_;
    int damageNotify_ = 0;
    std::vector<xcb_window_t> mapped_;
};

// Starts a whole program and ends it once its window is first painted: wall time to that
// moment, and the cpu and peak memory the process had spent by then. The peak is the child's
// own high-water mark, read before it ends: the one wait4 gives carries the parent's over into a
// child started with posix_spawn.
ChildRun TimeWholeProcess(PaintWatcher& watcher, const std::string& program) {
    watcher.Forget();
    host::SpawnActions actions;
    posix_spawn_file_actions_addopen(actions.get(), STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = Spawn({program}, &actions);
    const bool painted = watcher.WaitForFirstPaint(std::chrono::seconds(20));
    ChildRun run;
    run.milliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    run.descriptors = OpenDescriptors(pid);
    run.peakAddressMebibytes = StatusKibibytes(std::to_string(pid), "VmPeak") / 1024.0;
    run.peakMebibytes = StatusKibibytes(std::to_string(pid), "VmHWM") / 1024.0;
    kill(pid, SIGKILL);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    if (!painted)
        throw std::runtime_error(program + " painted no window");
    run.cpuMilliseconds = CpuMilliseconds(usage);
    return run;
}

}  // namespace

int ShowOneWindow(int argc, char** argv, const std::string& which) {
    // As Cartivo's own start does.
    std::optional<ui::FontConfigurationRead> fontConfiguration;
    if (which == "cartivo")
        fontConfiguration.emplace();
    QApplication application(argc, argv);
    std::unique_ptr<QWidget> window;
    std::unique_ptr<host::Host> host;
    host::QtMessageBoxPresenter boxes;
    if (fontConfiguration) {
        fontConfiguration->Wait();
        ui::ApplyPeriodLook(application);
        host = host::MakeHost(host::HostSetup{});
        auto main = std::make_unique<ui::MainWindow>(*host, boxes);
        if (!main->Load())
            return 1;
        window = std::move(main);
    } else {
        window = MakeBareWindow();
    }
    window->show();
    QTimer::singleShot(0, &application, [] { QCoreApplication::exit(0); });
    const int result = application.exec();
    std::printf("%.0f\n", StatusKibibytes("self", "VmHWM"));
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

    auto median = [](std::vector<ChildRun> runs, double ChildRun::*field) {
        std::sort(runs.begin(), runs.end(),
                  [field](const ChildRun& a, const ChildRun& b) { return a.*field < b.*field; });
        return runs[runs.size() / 2].*field;
    };
    auto print = [&median](const std::string& how, const std::vector<ChildRun>& cartivo,
                           const std::vector<ChildRun>& bare) {
        PrintFigure("start-up wall, " + how, median(cartivo, &ChildRun::milliseconds),
                    median(bare, &ChildRun::milliseconds));
        PrintFigure("start-up cpu, " + how, median(cartivo, &ChildRun::cpuMilliseconds),
                    median(bare, &ChildRun::cpuMilliseconds));
        PrintFigure("start-up peak memory, " + how, median(cartivo, &ChildRun::peakMebibytes),
                    median(bare, &ChildRun::peakMebibytes), "MiB");
    };
    constexpr int kPairs = 30;

    const OwnRuntimeFolder runtime;
    std::vector<ChildRun> cartivo, bare;
    for (int i = 0; i < kPairs; ++i) {
        cartivo.push_back(TimeChild(self, "cartivo"));
        bare.push_back(TimeChild(self, "bare"));
    }
    print("in this program, " +
              std::string(getenv("QT_QPA_PLATFORM") ? getenv("QT_QPA_PLATFORM") : "desktop"),
          cartivo, bare);

    // The real programs, from exec to their window's first paint on an X display.
    const OwnDisplay display;
    PaintWatcher watcher;
    const fs::path programs = OwnProgramFolder();
    cartivo.clear();
    bare.clear();
    for (int i = 0; i < kPairs; ++i) {
        cartivo.push_back(TimeWholeProcess(watcher, (programs / "cartivo").string()));
        bare.push_back(TimeWholeProcess(watcher, (programs / "cartivo-bare-window").string()));
    }
    print("whole processes to first paint", cartivo, bare);
    PrintFigure("descriptors open at first paint", median(cartivo, &ChildRun::descriptors),
                median(bare, &ChildRun::descriptors), "fds");
    PrintFigure("peak address space at first paint",
                median(cartivo, &ChildRun::peakAddressMebibytes),
                median(bare, &ChildRun::peakAddressMebibytes), "MiB");
}

}  // namespace cartivo::bench
