// SPDX-License-Identifier: GPL-3.0-or-later
// One window per settings file, as the Linux host keeps it: a socket in the user's runtime
// folder, its lock, and the descriptors of the connections.
#include <fcntl.h>
#include <linux/fs.h>
#include <poll.h>
#include <pwd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QtTest>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <future>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/host_setup.h"
#include "host/local_channel.h"
#include "tests/support/file_limit.h"
#include "tests/support/temp_prefix.h"
#include "tests/support/watchdog.h"
#include "tests/ui/later_start.h"
#include "ui/single_window.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using cartivo::test::WhileAnswering;
using cartivo::ui::SingleWindow;

namespace {

constexpr char kSettings[] = "/home/user/SEGA/Cartivo.ini";

std::future<SingleWindow::Outcome> StartLater(std::optional<std::string> image,
                                              std::chrono::milliseconds answerTime = 5s) {
    return cartivo::test::StartLater(kSettings, std::move(image), answerTime);
}

// The descriptors that this process has open; all it may have when none is left to look.
int OpenDescriptors() {
    std::error_code error;
    fs::directory_iterator entries("/proc/self/fd", error);
    if (error)
        return std::numeric_limits<int>::max();
    int count = 0;
    for (; entries != fs::directory_iterator(); entries.increment(error))
        ++count;
    return count;
}

// A process of its own that makes connections to the socket and keeps them all, sending
// nothing, until it is ended; it says through a pipe how many it made.
class IdleConnections {
public:
    IdleConnections(const std::string& socketPath, int count) {
        int made[2];
        int end[2];
        if (::pipe2(made, O_CLOEXEC) != 0 || ::pipe2(end, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe2 failed");
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(made[0]);
            ::close(end[1]);
            // Room for them all, whatever the test's own limit.
            rlimit limit{};
            ::getrlimit(RLIMIT_NOFILE, &limit);
            limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, static_cast<rlim_t>(count) + 256);
            ::setrlimit(RLIMIT_NOFILE, &limit);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
            int connected = 0;
            const auto deadline = std::chrono::steady_clock::now() + 30s;
            while (connected < count && std::chrono::steady_clock::now() < deadline) {
                const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
                if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address),
                                         sizeof address) == 0) {
                    ++connected;
                    continue;
                }
                // The listener's queue is full: it has not taken the ones before.
                ::close(fd);
                ::usleep(1000);
            }
            (void)!::write(made[1], &connected, sizeof connected);
            char nothing;
            (void)!::read(end[0], &nothing, 1);  // until the test closes its end
            ::_exit(0);
        }
        ::close(made[1]);
        ::close(end[0]);
        made_ = made[0];
        end_ = end[1];
    }
    ~IdleConnections() {
        ::close(end_);
        ::close(made_);
        while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    IdleConnections(const IdleConnections&) = delete;
    IdleConnections& operator=(const IdleConnections&) = delete;

    // How many it made, once it has tried them all; nothing before.
    std::optional<int> Made() const {
        pollfd ready{made_, POLLIN, 0};
        int connected = 0;
        if (::poll(&ready, 1, 0) != 1 ||
            ::read(made_, &connected, sizeof connected) != sizeof connected)
            return std::nullopt;
        return connected;
    }

private:
    pid_t pid_ = -1;
    int made_ = -1;
    int end_ = -1;
};

// Counts how often socket notifiers wake up: a listener that spins wakes its notifier over
// and over.
class SocketWakeUps final : public QObject {
public:
    SocketWakeUps() { QCoreApplication::instance()->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::SockAct)
            ++count;
        return QObject::eventFilter(watched, event);
    }
};

// Makes the folder immutable, so that not even root may make anything in it, until the end of
// the object; false when the file system or the process may not (only root may).
class ImmutableFolder {
public:
    explicit ImmutableFolder(const fs::path& folder)
        : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        made_ = fd_ >= 0 && ::ioctl(fd_, FS_IOC_GETFLAGS, &flags_) == 0 &&
                SetFlags(flags_ | FS_IMMUTABLE_FL);
    }
    ~ImmutableFolder() {
        if (made_)
            SetFlags(flags_);
        if (fd_ >= 0)
            ::close(fd_);
    }
    ImmutableFolder(const ImmutableFolder&) = delete;
    ImmutableFolder& operator=(const ImmutableFolder&) = delete;
    bool made() const { return made_; }

private:
    bool SetFlags(int flags) const { return ::ioctl(fd_, FS_IOC_SETFLAGS, &flags) == 0; }
    int fd_;
    int flags_ = 0;
    bool made_ = false;
};

void ProcessEventsFor(std::chrono::milliseconds time) {
    const auto end = std::chrono::steady_clock::now() + time;
    while (std::chrono::steady_clock::now() < end)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

}  // namespace

class LinuxSingleWindowTest : public QObject {
    Q_OBJECT

    cartivo::test::TempPrefix runtime_;

private slots:
    void init() { qputenv("XDG_RUNTIME_DIR", runtime_.path().c_str()); }

    // Without a runtime folder of the user's own, in which nobody else can stand in for the
    // window, the rule is off: the window opens, and nothing is made anywhere. Qt takes
    // $XDG_RUNTIME_DIR, else (or when it is not fit) a folder in the temporary folder, which
    // another user may have made first.
    void withoutARuntimeFolderOfOnesOwnTheRuleIsOff() {
        const QByteArray temporaryBefore = qgetenv("TMPDIR");
        cartivo::test::TempPrefix temporary;
        qputenv("TMPDIR", temporary.path().c_str());
        const fs::path fallback =
            temporary.path() / ("runtime-" + std::string(getpwuid(geteuid())->pw_name));
        const fs::path open = temporary.path() / "open";
        fs::create_directory(open);
        fs::permissions(open, fs::perms::all);
        struct Case {
            const char* what;
            std::optional<fs::path> runtime;  // XDG_RUNTIME_DIR, unset when none
            std::function<void()> makeFallback;
        };
        const Case cases[] = {
            {"unset, and another user's folder where Qt falls back", std::nullopt,
             [&] {
                 fs::create_directory(fallback);
                 fs::permissions(fallback, fs::perms::all);
                 if (geteuid() == 0)
                     QCOMPARE(chown(fallback.c_str(), 65534, 65534), 0);
             }},
            {"unset, and a link where Qt falls back", std::nullopt,
             [&] { fs::create_directory_symlink(runtime_.path(), fallback); }},
            {"a folder open to all, and another user's where Qt falls back", open,
             [&] {
                 fs::create_directory(fallback);
                 fs::permissions(fallback, fs::perms::all);
             }},
        };
        for (const Case& c : cases) {
            fs::remove(fallback);
            c.makeFallback();
            if (c.runtime) {
                qputenv("XDG_RUNTIME_DIR", c.runtime->c_str());
            } else {
                qunsetenv("XDG_RUNTIME_DIR");
            }
            SingleWindow window(kSettings);
            QVERIFY2(
                window.ClaimOrHandOver("/roms/a.bin") == SingleWindow::Outcome::NoRuntimeFolder,
                c.what);
            QCOMPARE(window.problem(),
                     std::string("Cartivo finds no runtime folder of your own (XDG_RUNTIME_DIR), "
                                 "so it does not keep to one window per settings file."));
            QVERIFY2(fs::is_empty(open), c.what);
            if (fs::is_directory(fs::symlink_status(fallback)))
                QVERIFY2(fs::is_empty(fallback), c.what);
            QVERIFY2(fs::is_empty(runtime_.path() / "drive_c"), c.what);
        }
        fs::remove(fallback);
        if (temporaryBefore.isNull()) {
            qunsetenv("TMPDIR");
        } else {
            qputenv("TMPDIR", temporaryBefore);
        }
    }

    // A runtime folder of the user's own that cannot hold the socket and its lock turns the rule
    // off, said in one line for standard error: its path too long for a socket's name, or a
    // folder that nothing can be written into. Nothing is made in it.
    void aRuntimeFolderThatCannotHoldTheRuleTurnsItOffInOneLine() {
        const std::string tail = ", so Cartivo does not keep to one window per settings file.";
        fs::path longPath = runtime_.path() / "long-";
        longPath += std::string(120 - longPath.string().size(), 'x');
        QCOMPARE(longPath.string().size(), std::size_t{120});
        const fs::path unwritable = runtime_.path() / "unwritable";
        std::optional<ImmutableFolder> immutable;
        struct Case {
            const char* what;
            fs::path folder;
            std::function<bool()> make;  // false when it cannot be made here
            std::string said;            // at the start of the problem
        };
        const Case cases[] = {
            {"a path of 120 characters", longPath, [] { return true; },
             "The runtime folder " + longPath.string() +
                 " has too long a path for a local socket (168 bytes with the socket's name, " +
                 std::to_string(cartivo::host::LongestChannelPath()) + " at most)"},
            {"a folder that nothing can be written into", unwritable,
             [&] { return immutable.emplace(unwritable).made(); },
             "Cannot open the lock file " + unwritable.string() + "/cartivo-"},
        };
        for (const Case& c : cases) {
            fs::create_directory(c.folder);
            fs::permissions(c.folder, fs::perms::owner_all);
            if (!c.make()) {
                qInfo("%s: not tried, this process may not make one", c.what);
                continue;
            }
            qputenv("XDG_RUNTIME_DIR", c.folder.c_str());
            SingleWindow window(kSettings);
            QVERIFY2(
                window.ClaimOrHandOver("/roms/a.bin") == SingleWindow::Outcome::NoRuntimeFolder,
                c.what);
            const std::string& problem = window.problem();
            QVERIFY2(problem.starts_with(c.said), problem.c_str());
            QVERIFY2(problem.ends_with(tail), problem.c_str());
            QVERIFY2(
                problem.find('\r') == std::string::npos && problem.find('\n') == std::string::npos,
                problem.c_str());
            QVERIFY2(fs::is_empty(c.folder), c.what);
            immutable.reset();
        }
    }

    // A runtime folder that is missing is made, or Qt falls back to one of the user's own in
    // the temporary folder: the rule holds there.
    void aMissingRuntimeFolderIsMadeOrFallsBack() {
        const QByteArray temporaryBefore = qgetenv("TMPDIR");
        cartivo::test::TempPrefix temporary;
        qputenv("TMPDIR", temporary.path().c_str());
        const fs::path fallback =
            temporary.path() / ("runtime-" + std::string(getpwuid(geteuid())->pw_name));
        struct Case {
            const char* what;
            fs::path runtime;
            fs::path holder;  // where the socket is
        };
        const Case cases[] = {
            {"missing in a folder that is there", runtime_.path() / "made",
             runtime_.path() / "made"},
            {"missing with the folder above it", runtime_.path() / "gone" / "made", fallback},
        };
        for (const Case& c : cases) {
            qputenv("XDG_RUNTIME_DIR", c.runtime.c_str());
            SingleWindow first(kSettings);
            QVERIFY2(first.ClaimOrHandOver(std::nullopt) == SingleWindow::Outcome::FirstWindow,
                     c.what);
            QCOMPARE(fs::path(first.socketPath().toStdString()).parent_path(), c.holder);
            QCOMPARE(WhileAnswering(StartLater("/roms/a.bin")), SingleWindow::Outcome::HandedOver);
        }
        if (temporaryBefore.isNull()) {
            qunsetenv("TMPDIR");
        } else {
            qputenv("TMPDIR", temporaryBefore);
        }
    }

    // Whatever stands at the lock's or the socket's name and cannot be used is named, at once:
    // the window opens without the rule.
    void aLockOrSocketThatCannotBeUsedIsNamedAndTheRuleIsOff() {
        const fs::path socket = SingleWindow(kSettings).socketPath().toStdString();
        const fs::path lock = fs::path(socket).replace_extension(".lock");
        struct Case {
            const char* what;
            fs::path at;
            std::function<void()> make;
            std::string said;
        };
        const Case cases[] = {
            {"a FIFO at the lock", lock, [&] { QCOMPARE(::mkfifo(lock.c_str(), 0600), 0); },
             "Cannot use the lock file " + lock.string() +
                 ": it is a named pipe (FIFO), not an ordinary file."},
            {"a folder at the lock", lock, [&] { fs::create_directory(lock); },
             "Cannot use the lock file " + lock.string() +
                 ": it is a folder, not an ordinary file."},
            {"a folder at the socket", socket,
             [&] { cartivo::test::WriteFile(socket / "kept", "kept"); },
             "Cannot replace " + socket.string() + ": Is a directory"},
        };
        for (const Case& c : cases) {
            fs::remove(lock);  // what the tests before left
            c.make();
            SingleWindow window(kSettings);
            {
                const cartivo::test::Watchdog watchdog(c.what, 30s);
                QVERIFY2(window.ClaimOrHandOver(std::nullopt) == SingleWindow::Outcome::Unguarded,
                         c.what);
            }
            QCOMPARE(window.problem(),
                     c.said +
                         "\rCartivo opens its window without keeping to one window per settings "
                         "file.");
            QVERIFY2(fs::exists(fs::symlink_status(c.at)), "what stands there is the user's");
            fs::remove_all(c.at);
            fs::remove(lock);
        }
    }

    // Connections that send nothing are read a handful at a time, and dropped when they stay
    // silent: a thousand of them, under a file limit of 1024, leave the window its
    // descriptors, so it still takes a start's image and still opens files.
    void aThousandSilentConnectionsLeaveTheWindowItsDescriptors() {
        const cartivo::test::FileLimit limit(1024);
        SingleWindow first(kSettings);
        QCOMPARE(first.ClaimOrHandOver(std::nullopt), SingleWindow::Outcome::FirstWindow);
        std::vector<std::optional<std::string>> handed;
        first.SetReceiver(
            [&](const std::optional<std::string>& image) { handed.push_back(image); });
        std::optional<int> made;
        {
            const IdleConnections silent(first.socketPath().toStdString(), 1100);
            const int before = OpenDescriptors();  // none taken yet: nothing has been read
            int most = before;
            {
                const cartivo::test::Watchdog watchdog("Making 1100 connections", 120s);
                while (!(made = silent.Made())) {
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
                    most = std::max(most, OpenDescriptors());
                }
            }
            QCOMPARE(*made, 1100);
            QVERIFY2(most <= before + SingleWindow::kMostWaiting,
                     qPrintable(QString("%1 descriptors open, %2 before").arg(most).arg(before)));
            // The silent ones go, while their other ends are still there.
            QTRY_VERIFY_WITH_TIMEOUT(OpenDescriptors() == before, 30000);
            QCOMPARE(WhileAnswering(StartLater("/roms/after.bin")),
                     SingleWindow::Outcome::HandedOver);
        }
        QCOMPARE(handed, std::vector<std::optional<std::string>>{"/roms/after.bin"});
        const int file = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        QVERIFY2(file >= 0, "the window cannot open files");
        ::close(file);
        // And Run finds and starts its emulator: a search that cannot open a folder would
        // have called it missing.
        cartivo::test::TempPrefix prefix;
        cartivo::test::WriteScript(prefix.driveC() / "GENESIS" / "genem.exe", "exit 0\n");
        const std::unique_ptr<cartivo::host::Host> host =
            cartivo::host::MakeHost({prefix.path(), std::nullopt});
        host->ChangeDirectory("C:\\GENESIS");
        QCOMPARE(host->FindFirstFile("GENEM.EXE"), std::string("genem.exe"));
        const std::optional<cartivo::host::TaskEnd> end = host->WaitForTask(
            host->StartProgram(
                "genem.exe -frame 2 -nojoy C:\\ROMS\\GAME.BIN", cartivo::host::WindowStyle::Normal,
                cartivo::host::ErrorOutput::Inherit, cartivo::host::TaskFollowUp::Awaited),
            std::chrono::seconds(30));
        QVERIFY2(end && end->exitCode == 0, "the emulator did not run");
    }

    // At the file limit the waiting connection keeps the socket readable; the window looks
    // away for a while instead of asking again at once, and takes it once it can.
    void atTheFileLimitTheWindowWaitsInsteadOfSpinning() {
        SingleWindow first(kSettings);
        QCOMPARE(first.ClaimOrHandOver(std::nullopt), SingleWindow::Outcome::FirstWindow);
        int handed = 0;
        first.SetReceiver([&](const std::optional<std::string>&) { ++handed; });
        const std::optional<cartivo::host::ChannelEnd> waiting =
            cartivo::host::ConnectToChannel(first.socketPath().toStdString(), 1s);
        QVERIFY(waiting);
        SocketWakeUps wakeUps;
        {
            const cartivo::test::FileLimit limit = cartivo::test::FileLimit::Reached();
            ProcessEventsFor(1s);
        }
        QVERIFY2(wakeUps.count < 20,
                 qPrintable(QString("%1 wake-ups in a second").arg(wakeUps.count)));
        QCOMPARE(WhileAnswering(StartLater("/roms/after.bin")), SingleWindow::Outcome::HandedOver);
        QCOMPARE(handed, 1);
    }

    // What no start of ours sends, too much of it or an end before the whole message, is
    // dropped; the window still takes the next start's image.
    void whatNoStartSendsIsDroppedAndTheWindowGoesOn() {
        SingleWindow first(kSettings);
        QCOMPARE(first.ClaimOrHandOver(std::nullopt), SingleWindow::Outcome::FirstWindow);
        int handed = 0;
        first.SetReceiver([&](const std::optional<std::string>&) { ++handed; });
        const std::string path = first.socketPath().toStdString();

        auto flood = std::async(std::launch::async, [path] {
            std::optional<cartivo::host::ChannelEnd> end =
                cartivo::host::ConnectToChannel(path, 1s);
            if (!end)
                return std::string("no connection");
            // A length far beyond any path, then bytes until the window hangs up.
            std::string bytes("\x01\x7f\xff\xff\xff", 5);
            bytes.append(1 << 16, 'x');
            for (int i = 0; i < 64 && end->WriteAll(bytes, 2s); ++i) {
            }
            std::string answer;
            while (end->WaitReadable(5s) && end->ReadAvailable(answer, 16)) {
            }
            return answer;
        });
        QCOMPARE(WhileAnswering(std::move(flood)), std::string());

        auto cut = std::async(std::launch::async, [path] {
            std::optional<cartivo::host::ChannelEnd> end =
                cartivo::host::ConnectToChannel(path, 1s);
            return end && end->WriteAll(std::string("\x01\x00\x00\x00\x10/r", 7), 1s);
        });
        QVERIFY(WhileAnswering(std::move(cut)));  // and then it closed, half sent
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCOMPARE(handed, 0);

        QCOMPARE(WhileAnswering(StartLater("/roms/b.bin")), SingleWindow::Outcome::HandedOver);
        QCOMPARE(handed, 1);
    }
};

QTEST_GUILESS_MAIN(LinuxSingleWindowTest)
#include "single_window_linux_test.moc"
