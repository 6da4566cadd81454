// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/end_requests.h"
#include "tests/support/end_asks.h"
#include "tests/support/temp_prefix.h"
#include "tests/ui/window_rig.h"
#include "ui/about_box.h"
#include "ui/end_request_watch.h"
#include "ui/file_selector.h"
#include "ui/main_window.h"
#include "ui/period_look.h"

namespace fs = std::filesystem;
using cartivo::test::ReadFile;
using cartivo::test::WriteFile;

namespace {

const char* const kStored =
    "[Genesis Cartivo for Windows 95 V1.3] by R.DORVANE\r\nC:\\EMU\\genem.exe\r\n"
    "1 - USA text in game\r\n2\r\n0\r\n0\r\n 1890\r\n 1245\r\n0\r\n0\r\n0\r\n";
// The stored settings with No sound ticked.
const char* const kNoSound =
    "[Genesis Cartivo for Windows 95 V1.3] by R.DORVANE\r\nC:\\EMU\\genem.exe\r\n"
    "1 - USA text in game\r\n2\r\n1\r\n0\r\n 1890\r\n 1245\r\n0\r\n0\r\n0\r\n";

// How the desktop asks the main window to close: the window manager's close, or the request
// to end of the platform's EndAsks() at this index.
using Request = int;
constexpr Request kWindowManager = -1;

// A loaded and shown main window, its boxes recorded or, when asked, real modal ones; C:\CV.TMP
// holds what a packed Run left there.
struct Rig : cartivo::test::WindowRig {
    explicit Rig(bool realBoxes = false) : WindowRig(realBoxes ? Boxes::Shown : Boxes::Recorded) {
        WriteFile(prefix.driveC() / "EMU" / "genem.exe", "x");
        WriteFile(prefix.driveC() / "CV.TMP" / "GAME.BIN", "unpacked");
        if (!LoadWith(kStored))
            qWarning() << "the settings did not load";
        window.show();
        // A change that only Quit saves.
        window.findChild<QCheckBox*>("Check2")->click();
    }

    // Gives why the request could not be sent, or nothing.
    std::optional<std::string> Ask(Request request) {
        if (request == kWindowManager) {
            window.close();
            return std::nullopt;
        }
        if (!endRequests) {
            endRequests.emplace();
            watch.emplace(*endRequests);
            watch->SetReceiver(window, [this] { window.close(); });
        }
        // To this thread, which holds the requests back: the test's other threads do not.
        return cartivo::test::Send(cartivo::test::EndAsks().at(static_cast<std::size_t>(request)));
    }

    bool Unpacked() const { return fs::exists(prefix.driveC() / "CV.TMP"); }

    fs::path settings = prefix.driveC() / "Cartivo.ini";
    std::optional<cartivo::host::EndRequests> endRequests;
    std::optional<cartivo::ui::EndRequestWatch> watch;
};

// Asks the rig's window to close, or skips the test where the platform could not send it.
#define ASK_OR_SKIP(rig, request)                    \
    do {                                             \
        if (const auto notSent = (rig).Ask(request)) \
            QSKIP(notSent->c_str());                 \
    } while (false)

void AddRequestRows() {
    QTest::addColumn<Request>("request");
    QTest::newRow("window manager's close") << kWindowManager;
    const std::vector<cartivo::test::EndAsk> asks = cartivo::test::EndAsks();
    for (std::size_t at = 0; at < asks.size(); ++at)
        QTest::newRow(asks[at].name.c_str()) << static_cast<Request>(at);
}

}  // namespace

class CloseRequestsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { cartivo::ui::ApplyPeriodLook(*qApp); }

    void theMainWindowsCloseDoesWhatQuitDoes_data() { AddRequestRows(); }

    void theMainWindowsCloseDoesWhatQuitDoes() {
        QFETCH(Request, request);
        Rig rig;
        ASK_OR_SKIP(rig, request);
        QTRY_COMPARE_WITH_TIMEOUT(rig.ended, 1, 5000);
        QVERIFY(!rig.window.isVisible());
        QCOMPARE(ReadFile(rig.settings), std::string(kNoSound));
        QVERIFY2(!rig.Unpacked(), "C:\\CV.TMP was left");
        QVERIFY(rig.boxes.shown.empty());
    }

    void theWindowStaysWhenQuitGoesBackToIt_data() { AddRequestRows(); }

    void theWindowStaysWhenQuitGoesBackToIt() {
        QFETCH(Request, request);
        Rig rig;
        // A folder in the settings file's place: the save fails and Quit asks what to do.
        fs::remove(rig.settings);
        fs::create_directory(rig.settings);
        rig.boxes.answers = {cartivo::host::box::PressedCancel};
        ASK_OR_SKIP(rig, request);
        QTRY_COMPARE_WITH_TIMEOUT(rig.boxes.shown.size(), size_t(1), 5000);
        QCOMPARE(rig.boxes.shown[0].title, std::string("Quit"));
        QCOMPARE(rig.ended, 0);
        QVERIFY(rig.window.isVisible());
        QVERIFY2(!rig.Unpacked(), "Quit cleared C:\\CV.TMP before it saved");

        ASK_OR_SKIP(rig, request);  // and OK, this time: Cartivo ends without saving
        QTRY_COMPARE_WITH_TIMEOUT(rig.ended, 1, 5000);
        QCOMPARE(rig.boxes.shown.size(), size_t(2));
        QVERIFY(!rig.window.isVisible());
    }

    void aCloseWhileABoxIsUpWaitsForTheBox_data() { AddRequestRows(); }

    void aCloseWhileABoxIsUpWaitsForTheBox() {
        QFETCH(Request, request);
        Rig rig(true);
        bool waited = false;
        std::optional<std::string> notSent;
        QTimer::singleShot(50, [&] {
            QWidget* box = QApplication::activeModalWidget();
            QVERIFY2(box, "the keys box is not up");
            notSent = rig.Ask(request);
            if (notSent) {
                QTest::keyClick(box, Qt::Key_Return);
                return;
            }
            rig.Ask(request);  // the second is the same request
            QTest::qWait(200);
            QVERIFY2(box->isVisible(), "the close took the box");
            QCOMPARE(rig.ended, 0);
            QCOMPARE(ReadFile(rig.settings), std::string(kStored));
            QVERIFY(rig.Unpacked());
            waited = true;
            QTest::keyClick(box, Qt::Key_Return);
        });
        rig.window.findChild<QPushButton*>("Command1")->click();  // "Genem keys"
        if (notSent)
            QSKIP(notSent->c_str());
        QVERIFY(waited);
        QTRY_COMPARE_WITH_TIMEOUT(rig.ended, 1, 5000);
        QCOMPARE(ReadFile(rig.settings), std::string(kNoSound));
        QVERIFY(!rig.Unpacked());
    }

    // Hidden, keeping the path it shows for its next showing, with nothing handed over.
    void aSelectorsCloseDoesWhatItsCancelDoes() {
        Rig rig;
        rig.window.ShowCartridgeSelector();
        rig.window.ShowEmulatorSelector();
        const std::string image = rig.window.ImagePath();
        for (cartivo::ui::FileSelector* selector :
             {rig.window.gameFileSelector(), rig.window.exeFileSelector()}) {
            auto* text1 = selector->findChild<QLineEdit*>("text1");
            text1->clear();
            QTest::keyClicks(text1, "C:\\EMU\\GENEM.BIN");
            selector->close();
            QVERIFY(!selector->isVisible());
            QCOMPARE(text1->text(), QString("C:\\EMU\\GENEM.BIN"));
        }
        QCOMPARE(rig.window.ImagePath(), image);
        QCOMPARE(rig.window.EmulatorPath(), std::string("C:\\EMU\\genem.exe"));
        QCOMPARE(rig.ended, 0);
        QVERIFY(rig.window.isVisible());
        rig.window.ShowEmulatorSelector();
        QVERIFY(rig.window.exeFileSelector()->isVisible());
    }

    void theAboutBoxsCloseDoesWhatItsOkDoes() {
        Rig rig;
        rig.window.ShowAboutBox();
        cartivo::ui::AboutBox& about = *rig.window.aboutBox();
        about.move(40, 50);
        about.close();
        QVERIFY(!about.isVisible());
        QCOMPARE(rig.ended, 0);
        QVERIFY(rig.window.isVisible());
        rig.window.ShowAboutBox();
        QVERIFY(about.isVisible());
        QCOMPARE(about.pos(), QPoint(40, 50));
    }
};

QTEST_MAIN(CloseRequestsTest)
#include "close_requests_test.moc"
