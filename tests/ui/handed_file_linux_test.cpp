// SPDX-License-Identifier: GPL-3.0-or-later
// Files handed to Cartivo from outside as only the Linux host has them: names that are not
// UTF-8, native paths dragged as text beside DOS paths, and a drive link taken away.
#include <QCheckBox>
#include <QDialog>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QUrl>
#include <QtTest>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/qt/qt_message_box.h"
#include "tests/support/temp_prefix.h"
#include "tests/ui/handed_file_rig.h"
#include "tests/ui/later_start.h"
#include "tests/ui/window_rig.h"
#include "ui/command_line_options.h"
#include "ui/hand_overs.h"
#include "ui/handed_file.h"
#include "ui/main_window.h"
#include "ui/period_look.h"
#include "ui/single_window.h"

namespace fs = std::filesystem;
using cartivo::test::DragAndDrop;
using cartivo::test::DragEnterTaken;
using cartivo::test::DropTargetIn;
using cartivo::test::FirstBoxText;
using cartivo::test::HandOverRig;
using cartivo::test::Local;
using cartivo::test::ReadFile;
using cartivo::test::Rig;
using cartivo::test::WriteFile;
using cartivo::test::WriteScript;
using cartivo::ui::CommandLineOptions;
using cartivo::ui::SingleWindow;

namespace {

// Names that are not UTF-8, as files unpacked from old archives or copied from old disks have
// them: the native name, its DOS path, and the slot's text, Windows-1252 read.
struct LatinName {
    const char* native;  // under D:
    const char* dos;
    const char* shown;   // UTF-8
    const char* placed;  // the 8.3 name a DOS emulator gets in C:\CV.TMP
};
const LatinName kLatinNames[] = {
    {"caf\xE9.bin", "D:\\caf\xE9.bin", "D:\\caf\xC3\xA9.bin", "C:\\CV.TMP\\CAFE.BIN"},
    {"R\xE9tro/\x8A"
     "ega.md",
     "D:\\R\xE9tro\\\x8A"
     "ega.md",
     "D:\\R\xC3\xA9tro\\\xC5\xA0"
     "ega.md",
     "C:\\CV.TMP\\SEGA.MD"},
};

// Every line of the text, as a box shows it, in characters.
qsizetype LongestLine(const std::string& text) {
    qsizetype longest = 0;
    for (const QString& line : QString::fromStdString(text).split(QChar('\r')))
        longest = std::max(longest, line.size());
    return longest;
}
}  // namespace

class LinuxHandedFileTest : public QObject {
    Q_OBJECT

private slots:
    // Boxes are measured as the user sees them.
    void initTestCase() { cartivo::ui::ApplyPeriodLook(*qApp); }

    // What the command line and a later start hand over, and a drop, whose address escapes the
    // bytes (%E9): the slot shows the name as Windows-1252 and keeps the native bytes.
    void ANameThatIsNotUtf8IsShownAsWindows1252AndKeepsItsBytes() {
        for (const LatinName& name : kLatinNames) {
            for (const bool dropped : {false, true}) {
                Rig rig;
                const fs::path native = rig.roms / name.native;
                WriteFile(native, "image");
                if (dropped) {
                    QMimeData data;
                    data.setData(
                        "text/uri-list",
                        "file://" +
                            QByteArray::fromStdString(native.string()).toPercentEncoding("/") +
                            "\r\n");
                    QVERIFY2(DragAndDrop(&rig.window, data), name.dos);
                } else {
                    cartivo::ui::PutNativeFile(*rig.host, rig.window, native.string(),
                                               cartivo::ui::FileSlot::Cartridge);
                }
                QVERIFY2(rig.boxes.shown.empty(), FirstBoxText(rig.boxes).c_str());
                QCOMPARE(rig.text1->text(), QString::fromUtf8(name.shown));
                QCOMPARE(rig.window.ImagePath(), std::string(name.dos));
            }
        }
    }

    // From the slot through Run: a native emulator gets the native name's bytes, or the text as
    // typed, and a DOS emulator an 8.3 name in C:\CV.TMP that leads to the very file.
    void ANameThatIsNotUtf8ReachesTheEmulatorAsTheFileItNames() {
        qputenv("SDL_VIDEODRIVER", "dummy");
        qputenv("SDL_AUDIODRIVER", "dummy");
        for (const LatinName& name : kLatinNames) {
            for (const bool typed : {false, true}) {
                Rig rig;
                const fs::path native = rig.roms / name.native;
                WriteFile(native, std::string("image ") + name.native);
                const fs::path emulators = rig.prefix.driveC() / "EMU";
                // In a folder whose name is not UTF-8 either, dropped into the emulator's path.
                const fs::path nativeEmulator = emulators / "Natif \xE9";
                WriteScript(nativeEmulator / "genem.exe",
                            "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$PWD/args.part\"\n"
                            "mv \"$PWD/args.part\" \"$PWD/args.txt\"\n");
                fs::create_directories(emulators / "DOS");
                fs::copy_file(fs::path(CARTIVO_FIXTURE_DIR) / "TAILDIR.EXE",
                              emulators / "DOS" / "GENEM.EXE");
                WriteFile(rig.prefix.driveC() / "Cartivo.ini",
                          "[Genesis Cartivo for Windows 95 V1.3] by R.DORVANE\r\n"
                          "C:\\EMU\\DOS\\GENEM.EXE\r\n1 - USA text in game\r\n2\r\n0\r\n0\r\n"
                          " 1890\r\n 1245\r\n0\r\n0\r\n1\r\n");
                QVERIFY(rig.window.Load());
                cartivo::ui::PutNativeFile(*rig.host, rig.window,
                                           (nativeEmulator / "genem.exe").string(),
                                           cartivo::ui::FileSlot::Emulator);
                QCOMPARE(rig.text4->text(),
                         QString::fromUtf8("C:\\EMU\\Natif \xC3\xA9\\genem.exe"));
                if (typed) {
                    rig.text1->setText(QString::fromUtf8(name.shown));
                } else {
                    cartivo::ui::PutNativeFile(*rig.host, rig.window, native.string(),
                                               cartivo::ui::FileSlot::Cartridge);
                }
                QCOMPARE(rig.text1->text(), QString::fromUtf8(name.shown));
                auto* run = rig.window.findChild<QPushButton*>("Run");

                QTest::mouseClick(run, Qt::LeftButton);
                const fs::path args = nativeEmulator / "args.txt";
                QTRY_VERIFY_WITH_TIMEOUT(fs::exists(args), 5000);
                QCOMPARE(ReadFile(args),
                         std::string("-frame\n2\n") + (typed ? name.shown : name.dos) + "\n");
                // Kept in UTF-8 for Cartivo.ini, whose lines are; the host finds it by that text.
                QCOMPARE(rig.window.EmulatorPath(),
                         std::string("C:\\EMU\\Natif \xC3\xA9\\genem.exe"));

                rig.text4->setText("C:\\EMU\\DOS\\GENEM.EXE");
                QTest::mouseClick(run, Qt::LeftButton);
                QTRY_VERIFY_WITH_TIMEOUT(rig.host->TaskCount() == 0, 30000);
                QVERIFY2(rig.boxes.shown.empty(), FirstBoxText(rig.boxes).c_str());
                const std::string tail = ReadFile(emulators / "DOS" / "TAILOUT.TXT");
                QCOMPARE(tail.substr(0, tail.find("\r\n")),
                         std::string(" -frame 2 ") + name.placed);
                QCOMPARE(ReadFile(emulators / "DOS" / "TAILCOPY.BIN"), ReadFile(native));
            }
        }
    }

    // A DOS path dragged as text names no file here, where native paths begin with '/': it is
    // refused on the text boxes too, and beside them.
    void ADroppedDosPathIsRefusedWherever() {
        Rig rig;
        rig.text1->setText("C:\\KEPT.BIN");
        QMimeData text;
        text.setText("D:\\Sonic (USA).bin");
        for (const char* target : {"Text1", "Text4", "Frame1", "Run"})
            QVERIFY2(!DragAndDrop(rig.window.findChild<QWidget*>(target), text), target);
        QVERIFY(!DragAndDrop(&rig.window, text));
        QCOMPARE(rig.text1->text(), QString("C:\\KEPT.BIN"));
        QCOMPARE(rig.text4->text(), QString("c:\\sega\\genem\\genem.exe"));
        QVERIFY(rig.boxes.shown.empty());
    }

    // A path dragged as text (from a terminal, an editor) is the file it names, wherever it is
    // dropped, a text box, the combo box or another control; any other text is refused, never
    // typed in.
    void ADroppedTextIsTheFileItNamesOrRefused() {
        struct Case {
            const char* what;
            std::function<QString(const fs::path& roms)> text;
            const char* text1;  // empty: refused, and every text is kept
            const char* text4;
        };
        const auto native = [](const char* name) {
            return [name](const fs::path& roms) {
                return QString::fromStdString((roms / name).string());
            };
        };
        const auto address = [](const char* before, const char* name) {
            return [before, name](const fs::path& roms) {
                return before + QString::fromUtf8(Local(roms / name).toEncoded().mid(7));
            };
        };
        const char* kept1 = "C:\\KEPT.BIN";
        const char* kept4 = "c:\\sega\\genem\\genem.exe";
        const Case cases[] = {
            {"a native path", native("Sonic (USA).bin"), "D:\\Sonic (USA).bin", kept4},
            {"a native path with the line end of a selected line",
             [](const fs::path& roms) {
                 return QString::fromStdString((roms / "second.bin").string()) + "\n";
             },
             "D:\\second.bin", kept4},
            {"the emulator's native path", native("Emu/GENEM.EXE"), kept1, "D:\\Emu\\GENEM.EXE"},
            {"a file:// address", address("file://", "Sonic (USA).bin"), "D:\\Sonic (USA).bin",
             kept4},
            {"a file://localhost/ address", address("file://localhost", "Pack.ZIP"), "D:\\Pack.ZIP",
             kept4},
            {"plain text", [](const fs::path&) { return QString("1 - USA text in game"); }, "", ""},
            {"a DOS path", [](const fs::path&) { return QString("D:\\Sonic (USA).bin"); }, "", ""},
            {"a relative path", [](const fs::path&) { return QString("second.bin"); }, "", ""},
            {"an address on the web",
             [](const fs::path&) { return QString("https://example.com/Sonic.bin"); }, "", ""},
            {"another machine's file", address("file://otherhost", "second.bin"), "", ""},
            {"two paths",
             [](const fs::path& roms) {
                 return QString::fromStdString((roms / "second.bin").string() + "\n" +
                                               (roms / "Pack.ZIP").string());
             },
             "", ""},
            {"the path of a missing file", native("vanished.bin"), "", ""},
            {"the file:// address of a missing file", address("file://", "vanished.bin"), "", ""},
            {"the path of a folder", native("Emu"), "", ""},
            {"the path of a file with a blank after it",
             [](const fs::path& roms) {
                 return QString::fromStdString((roms / "second.bin").string()) + " ";
             },
             "", ""},
        };
        for (const char* control : {"Text1", "Text4", "Combo1", "Run"}) {
            for (const Case& c : cases) {
                Rig rig;
                rig.text1->setText(kept1);
                rig.window.SetLanguage("2 - Japanese text in game");
                const QString what = QString("%1 on %2").arg(c.what, control);
                QMimeData data;
                data.setText(c.text(rig.roms));
                QWidget* target = rig.window.findChild<QWidget*>(control);
                QVERIFY2(target, control);
                const bool taken = *c.text1 != '\0';
                QVERIFY2(DragEnterTaken(target, data) == taken, qPrintable(what));
                if (taken)
                    QVERIFY2(DragAndDrop(DropTargetIn(target), data), qPrintable(what));
                QCOMPARE(rig.text1->text(), QString::fromUtf8(taken ? c.text1 : kept1));
                QCOMPARE(rig.text4->text(), QString::fromUtf8(taken ? c.text4 : kept4));
                QCOMPARE(rig.window.Language(), std::string("2 - Japanese text in game"));
                QVERIFY2(rig.boxes.shown.empty(),
                         qPrintable(what + ": " + FirstBoxText(rig.boxes).c_str()));
            }
        }
    }

    // A box names a long path by its two ends, so it is never wider than the screen: a path of
    // a million characters handed over, and a long one on no drive, whose box also suggests a
    // link to add.
    void ALongPathIsShortenedInItsBoxKeepingBothEnds() {
        HandOverRig rig;
        QVERIFY(rig.claimed);
        std::string huge = (rig.roms / "gone").string();
        while (huge.size() < 1000000)
            huge += "/folder-of-folders";
        huge += "/Sonic the Hedgehog (USA, Europe).bin";
        QCOMPARE(rig.HandOver(huge), SingleWindow::Outcome::HandedOver);

        fs::remove(rig.prefix.path() / "dosdevices" / "z:");
        fs::path deep = rig.prefix.path() / "nowhere";
        while (deep.string().size() < 400)
            deep /= "a folder with a long name";
        cartivo::test::WriteFile(deep / "Streets of Rage 2 (USA).bin", "streets");
        QCOMPARE(rig.HandOver((deep / "Streets of Rage 2 (USA).bin").string()),
                 SingleWindow::Outcome::HandedOver);

        QCOMPARE(rig.boxes.shown.size(), std::size_t{2});
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        for (const cartivo::test::ShownBox& shown : rig.boxes.shown) {
            const auto box =
                cartivo::host::QtMessageBoxPresenter::Build(shown.text, shown.style, shown.title);
            box->show();  // a box sets its size as it shows
            QCoreApplication::processEvents();
            QVERIFY2(box->width() <= screen.width() && box->height() <= screen.height(),
                     qPrintable(QString("%1 x %2 pixels").arg(box->width()).arg(box->height())));
            QVERIFY2(LongestLine(shown.text) < 200, shown.text.c_str());
        }
        const std::string ends = huge.substr(0, 60) + "\u2026" + huge.substr(huge.size() - 60);
        QVERIFY2(rig.boxes.shown[0].text.find(ends) != std::string::npos,
                 rig.boxes.shown[0].text.c_str());
        QVERIFY2(rig.boxes.shown[1].text.find("\rln -s ") != std::string::npos,
                 rig.boxes.shown[1].text.c_str());
        QCOMPARE(rig.text1->text(), QString("C:\\KEPT.BIN"));
    }
};

QTEST_MAIN(LinuxHandedFileTest)
#include "handed_file_linux_test.moc"
