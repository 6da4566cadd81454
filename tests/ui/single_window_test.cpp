// SPDX-License-Identifier: GPL-3.0-or-later
// One window per settings file: a later start hands its image to the first and ends.
#include <QtTest>
#include <chrono>
#include <filesystem>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "host/local_channel.h"
#include "tests/support/temp_prefix.h"
#include "ui/single_window.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using cartivo::ui::SingleWindow;

namespace {

constexpr char kSettings[] = "/home/user/SEGA/Cartivo.ini";

// A later start runs on its own thread, as it would in its own process, while this one's
// event loop answers it.
template <typename Result>
Result WhileAnswering(std::future<Result> later) {
    while (later.wait_for(0ms) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::processEvents();  // the hand-over reaches the receiver after its answer
    return later.get();
}

std::future<SingleWindow::Outcome> StartLater(std::optional<std::string> image,
                                              std::chrono::milliseconds answerTime = 5s) {
    return std::async(std::launch::async, [image, answerTime] {
        SingleWindow later(kSettings, answerTime);
        return later.ClaimOrHandOver(image);
    });
}

}  // namespace

class SingleWindowTest : public QObject {
    Q_OBJECT

    cartivo::test::TempPrefix runtime_;

private slots:
    void init() { qputenv("XDG_RUNTIME_DIR", runtime_.path().c_str()); }

    void laterStartsHandTheirImagesToTheFirstAndEnd() {
        SingleWindow first(kSettings);
        QCOMPARE(first.ClaimOrHandOver(std::nullopt), SingleWindow::Outcome::FirstWindow);
        std::vector<std::optional<std::string>> handed;
        first.SetReceiver(
            [&](const std::optional<std::string>& image) { handed.push_back(image); });

        const std::string image = "/roms/Sonic (USA) \xc3\xa9\n.bin";
        QCOMPARE(WhileAnswering(StartLater(image)), SingleWindow::Outcome::HandedOver);
        QCOMPARE(WhileAnswering(StartLater(std::nullopt)), SingleWindow::Outcome::HandedOver);
        QCOMPARE(handed.size(), size_t(2));
        QCOMPARE(handed[0], std::optional<std::string>(image));
        QVERIFY2(!handed[1], "a start without an image only brings the window to the front");
    }

    void anotherSettingsFileHasAWindowOfItsOwn() {
        SingleWindow first(kSettings);
        QCOMPARE(first.ClaimOrHandOver(std::nullopt), SingleWindow::Outcome::FirstWindow);
        SingleWindow other("/home/user/OTHER/Cartivo.ini");
        QCOMPARE(other.ClaimOrHandOver(std::nullopt), SingleWindow::Outcome::FirstWindow);
        QVERIFY(other.socketPath() != first.socketPath());
    }

    void theNextStartAfterTheFirstEndedIsTheFirstAgain() {
        {
            SingleWindow first(kSettings);
            QCOMPARE(first.ClaimOrHandOver(std::nullopt), SingleWindow::Outcome::FirstWindow);
        }
        SingleWindow next(kSettings);
        QVERIFY2(!fs::exists(fs::symlink_status(next.socketPath().toStdString())),
                 "an ended first start leaves no socket");
        QCOMPARE(next.ClaimOrHandOver(std::nullopt), SingleWindow::Outcome::FirstWindow);
    }

    // Only a start whose first window never answers waits, and then only once: it says so
    // and names the settings file they share.
    void aFirstWindowThatDoesNotAnswerIsNamedAfterOneWait() {
        SingleWindow first(kSettings);
        QCOMPARE(first.ClaimOrHandOver(std::nullopt), SingleWindow::Outcome::FirstWindow);
        const auto start = std::chrono::steady_clock::now();
        std::future<SingleWindow::Outcome> later = StartLater("/roms/a.bin", 300ms);
        // This event loop does not run: the first window is busy with something else.
        try {
            later.get();
            QFAIL("the later start was taken by a window that never answered");
        } catch (const std::runtime_error& error) {
            QCOMPARE(std::string(error.what()),
                     std::string("Another Cartivo runs on ") + kSettings +
                         " but does not answer; quit it, or end it if it hangs.");
        }
        QVERIFY2(std::chrono::steady_clock::now() - start < 3s, "it waited more than once");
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

QTEST_GUILESS_MAIN(SingleWindowTest)
#include "single_window_test.moc"
