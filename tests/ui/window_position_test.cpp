// SPDX-License-Identifier: GPL-3.0-or-later
// The window's position through the real main window: loaded from the settings file, placed
// on the screen, and written back by Quit.
#include <QApplication>
#include <QPushButton>
#include <QtTest>
#include <filesystem>
#include <memory>

#include "tests/support/temp_prefix.h"
#include "tests/support/test_fonts.h"
#include "tests/ui/window_rig.h"
#include "ui/main_window.h"
#include "ui/period_look.h"

namespace fs = std::filesystem;
using cartivo::test::ReadFile;
using cartivo::test::WriteFile;

namespace {

std::string SettingsAt(const std::string& top, const std::string& left) {
    return "[Genesis Cartivo for Windows 95 V1.3] by R.DORVANE\r\nC:\\EMU\\genem.exe\r\n"
           "1 - USA text in game\r\n2\r\n0\r\n0\r\n" +
           top + "\r\n" + left + "\r\n0\r\n0\r\n0\r\n";
}

// A main window started in C:\ of a temporary prefix on the settings given.
struct StartedWindow : cartivo::test::WindowRig {
    explicit StartedWindow(const std::string& settings) {
        fs::create_directories(prefix.driveC() / "EMU");
        WriteFile(prefix.driveC() / "EMU" / "genem.exe", "");
        loaded = LoadWith(settings);
        window.show();
    }

    // Presses Quit and gives the position lines written back: lines 7 and 8.
    std::pair<std::string, std::string> QuitAndReadPosition() {
        QTest::mouseClick(window.findChild<QPushButton*>("Quit"), Qt::LeftButton);
        const std::string text = ReadFile(prefix.driveC() / "Cartivo.ini");
        std::vector<std::string> lines;
        for (std::size_t start = 0; start < text.size();) {
            const std::size_t end = text.find("\r\n", start);
            lines.push_back(text.substr(start, end - start));
            start = end + 2;
        }
        return lines.size() == 11 ? std::pair(lines[6], lines[7])
                                  : std::pair<std::string, std::string>();
    }

    bool loaded = false;
};

class WindowPositionTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        cartivo::test::AddPlatformFonts();
        cartivo::ui::ApplyPeriodLook(*qApp);
    }

    void aPositionBetweenPixelsIsPlacedNearestAndWrittenBackAsStored_data() {
        QTest::addColumn<QString>("top");
        QTest::addColumn<QString>("left");
        QTest::addColumn<QPoint>("placed");
        QTest::newRow("1000 and 1001 twips") << " 1000"
                                             << " 1001" << QPoint(67, 67);
        QTest::newRow("1006 and 1004 twips") << " 1006"
                                             << " 1004" << QPoint(67, 67);
        QTest::newRow("a fraction") << " 997.5"
                                    << "1012" << QPoint(67, 67);
        QTest::newRow("below a pixel") << " 7"
                                       << " 8" << QPoint(1, 0);
    }

    void aPositionBetweenPixelsIsPlacedNearestAndWrittenBackAsStored() {
        QFETCH(QString, top);
        QFETCH(QString, left);
        QFETCH(QPoint, placed);
        StartedWindow started(SettingsAt(top.toStdString(), left.toStdString()));
        QVERIFY(started.loaded);
        QCOMPARE(started.window.pos(), placed);
        const auto [topLine, leftLine] = started.QuitAndReadPosition();
        QCOMPARE(started.ended, 1);
        QVERIFY(started.boxes.shown.empty());
        // Written as the host's number text of what was stored, whatever pixel it fell on.
        const auto numberText = [](const QString& stored) {
            const QString digits = stored.trimmed();
            return (digits.startsWith('-') ? digits : " " + digits).toStdString();
        };
        QCOMPARE(topLine, numberText(top));
        QCOMPARE(leftLine, numberText(left));
    }

    void aWindowMovedElsewhereIsWrittenAtFifteenTwipsAPixel() {
        StartedWindow started(SettingsAt(" 1000", " 1001"));
        QVERIFY(started.loaded);
        // The offscreen platform puts a window where it is asked, as a window manager would
        // after the user dragged it.
        started.window.move(QPoint(41, 53));
        QCOMPARE(started.window.pos(), QPoint(41, 53));
        const auto [topLine, leftLine] = started.QuitAndReadPosition();
        QCOMPARE(topLine, std::string(" 795"));
        QCOMPARE(leftLine, std::string(" 615"));
    }
};

}  // namespace

QTEST_MAIN(WindowPositionTest)
#include "window_position_test.moc"
