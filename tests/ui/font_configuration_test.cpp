// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the font configuration early changes when it is read, never what Qt then finds.
// Each start runs in a process of its own, since a process reads it only once.
#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QProcess>
#include <QtTest>
#include <cstring>
#include <iostream>
#include <optional>

#include "ui/font_configuration.h"
#include "ui/period_look.h"

namespace {

constexpr char kStartOption[] = "--start=";

// What the fonts come to in one start: the families Qt knows, and what draws the period's font.
int ReportFonts(int argc, char** argv, const std::string& how) {
    std::optional<cartivo::ui::FontConfigurationRead> read;
    if (how != "plain")
        read.emplace();
    QApplication application(argc, argv);
    // "racing" asks Qt for its fonts while the read may still run, as a careless start would.
    if (how == "early")
        read->Wait();
    cartivo::ui::ApplyPeriodLook(application);
    for (const QString& family : QFontDatabase::families())
        std::cout << family.toStdString() << '\n';
    std::cout << "drawn in: " << QFontInfo(application.font()).family().toStdString() << '\n';
    return 0;
}

QByteArray FontsOfAStart(const char* how) {
    QProcess start;
    start.start(QCoreApplication::applicationFilePath(), {QString(kStartOption) + how});
    if (!start.waitForFinished(60000) || start.exitStatus() != QProcess::NormalExit ||
        start.exitCode() != 0) {
        qWarning() << how << "start failed:" << start.readAllStandardError();
        return {};
    }
    return start.readAllStandardOutput();
}

class FontConfigurationTest final : public QObject {
    Q_OBJECT

private slots:
    void anEarlyReadFindsTheFontsAPlainStartFinds() {
        const QByteArray plain = FontsOfAStart("plain");
        QVERIFY(plain.count('\n') > 1);
        QCOMPARE(FontsOfAStart("early"), plain);
        QCOMPARE(FontsOfAStart("racing"), plain);
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strncmp(argv[1], kStartOption, std::strlen(kStartOption)) == 0) {
        int qtArgc = 1;
        return ReportFonts(qtArgc, argv, argv[1] + std::strlen(kStartOption));
    }
    QCoreApplication application(argc, argv);
    FontConfigurationTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "font_configuration_test.moc"
