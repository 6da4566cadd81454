// SPDX-License-Identifier: GPL-3.0-or-later
// One window per settings file: a later start hands its image to the first and ends.
#include <QtTest>
#include <chrono>
#include <filesystem>
#include <future>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/temp_prefix.h"
#include "tests/ui/later_start.h"
#include "ui/single_window.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using cartivo::test::WhileAnswering;
using cartivo::ui::SingleWindow;

namespace {

// The tests claim this path both directly and through StartLater, so the starts meet at one
// window; only the OTHER path in anotherSettingsFileHasAWindowOfItsOwn differs.
constexpr char kSettings[] = "/home/user/SEGA/Cartivo.ini";

// The future lets the test decide what the first window does meanwhile: WhileAnswering for one
// that answers, a plain get() for one that is busy.
std::future<SingleWindow::Outcome> StartLater(std::optional<std::string> image,
                                              std::chrono::milliseconds answerTime = 5s) {
    return cartivo::test::StartLater(kSettings, std::move(image), answerTime);
}

}  // namespace

class SingleWindowTest : public QObject {
    Q_OBJECT

    cartivo::test::TempPrefix runtime_;

private slots:
    // Qt Test runs this before each test function, so the variable is set before a SingleWindow is
    // built. The folder is a member of the test object and serves all the tests, so a socket left
    // by one would meet the next.
    void init() { qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(runtime_.path().string())); }

    void laterStartsHandTheirImagesToTheFirstAndEnd() {
        SingleWindow first(kSettings);
        QCOMPARE(first.ClaimOrHandOver(std::nullopt), SingleWindow::Outcome::FirstWindow);
        std::vector<std::optional<std::string>> handed;
        first.SetReceiver(
            [&](const std::optional<std::string>& image) { handed.push_back(image); });

        // The space, the parentheses, the two UTF-8 bytes and the line feed must arrive byte for
        // byte; a hand-over that cut the name at a line end would fail the comparison with
        // handed[0].
        const std::string image = "/roms/Sonic (USA) \xc3\xa9\n.bin";
        QCOMPARE(WhileAnswering(StartLater(image)), SingleWindow::Outcome::HandedOver);
        // This start begins only after the one before has ended, which fixes the order in handed.
        QCOMPARE(WhileAnswering(StartLater(std::nullopt)), SingleWindow::Outcome::HandedOver);
        QCOMPARE(handed.size(), size_t(2));
        QCOMPARE(handed[0], std::optional<std::string>(image));
        QVERIFY2(!handed[1], "a start without an image only brings the window to the front");
    }

    void anotherSettingsFileHasAWindowOfItsOwn() {
        SingleWindow first(kSettings);
        QCOMPARE(first.ClaimOrHandOver(std::nullopt), SingleWindow::Outcome::FirstWindow);
        // The first window is still alive here, so both claims hold at the same time, each on its
        // own socket path.
        SingleWindow other("/home/user/OTHER/Cartivo.ini");
        QCOMPARE(other.ClaimOrHandOver(std::nullopt), SingleWindow::Outcome::FirstWindow);
        QVERIFY(other.socketPath() != first.socketPath());
    }

    void theNextStartAfterTheFirstEndedIsTheFirstAgain() {
        {
            // The inner block destroys this window before the next one is built.
            SingleWindow first(kSettings);
            QCOMPARE(first.ClaimOrHandOver(std::nullopt), SingleWindow::Outcome::FirstWindow);
        }
        SingleWindow next(kSettings);
        // This comes before the next claim, which may make a socket of its own. symlink_status
        // does not follow links, so even a link to nothing at that path would count as left over.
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
            // get() blocks this thread, which keeps the first window from answering, and throws
            // again here what the later start threw.
            later.get();
            QFAIL("the later start was taken by a window that never answered");
        } catch (const std::runtime_error& error) {
            QCOMPARE(std::string(error.what()),
                     std::string("Another Cartivo runs on ") + kSettings +
                         " but does not answer; quit it, or end it if it hangs.");
        }
        QVERIFY2(std::chrono::steady_clock::now() - start < 3s, "it waited more than once");
    }
};

QTEST_MAIN(SingleWindowTest)
#include "single_window_test.moc"
