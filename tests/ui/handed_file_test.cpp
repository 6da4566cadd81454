// SPDX-License-Identifier: GPL-3.0-or-later
// Files handed to Cartivo from outside: the command line read, and drops on the main window.
#include <QCheckBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>
#include <QtTest>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/host_setup.h"
#include "tests/support/scripted_message_box.h"
#include "tests/support/temp_prefix.h"
#include "ui/command_line_options.h"
#include "ui/handed_file.h"
#include "ui/main_window.h"

namespace fs = std::filesystem;
using cartivo::test::ReadFile;
using cartivo::test::WriteFile;
using cartivo::test::WriteScript;
using cartivo::ui::CommandLineOptions;

namespace {

struct Rig {
    Rig() {
        WriteFile(roms / "Sonic (USA).bin", "sonic");
        WriteFile(roms / "Pack.ZIP", "zip");
        WriteFile(roms / "second.bin", "second");
        WriteFile(roms / "Emu" / "GENEM.EXE", "emu");
        WriteFile(roms / "Emu" / "GenNew.exe", "emu");
        WriteFile(roms / "Emu" / "genem.exe.bak", "old");
    }
    cartivo::test::TempPrefix prefix;
    fs::path roms = prefix.AddDrive('D');
    cartivo::test::ScriptedMessageBox boxes;
    std::unique_ptr<cartivo::host::Host> host =
        cartivo::host::MakeHost({prefix.path(), std::nullopt, &boxes, {}});
    cartivo::ui::MainWindow window{*host};
    QLineEdit* text1 = window.findChild<QLineEdit*>("Text1");
    QLineEdit* text4 = window.findChild<QLineEdit*>("Text4");
    QCheckBox* zip = window.findChild<QCheckBox*>("Check1");
};

// Drags the data onto the widget and drops it if the widget takes it; whether it did.
bool DragAndDrop(QWidget* target, const QMimeData& data) {
    const QPoint middle = target->rect().center();
    QDragEnterEvent enter(middle, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                          Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    if (!enter.isAccepted())
        return false;
    QDragMoveEvent move(middle, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(target, &move);
    if (!move.isAccepted())
        return false;
    QDropEvent drop(QPointF(middle), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                    Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    QCoreApplication::processEvents();  // the slot is filled once the drop is answered
    return drop.isAccepted() && drop.dropAction() == Qt::CopyAction;
}

QUrl Local(const fs::path& path) {
    return QUrl::fromLocalFile(QString::fromStdString(path.string()));
}

std::string FirstBoxText(const cartivo::test::ScriptedMessageBox& boxes) {
    return boxes.shown.empty() ? std::string() : boxes.shown.front().text;
}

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

}  // namespace

class HandedFileTest : public QObject {
    Q_OBJECT

private slots:
    void CommandLineIsReadWithoutADisplay() {
        using Action = CommandLineOptions::Action;
        struct Case {
            std::vector<std::string> arguments;
            Action action;
            std::optional<std::string> image;
            const char* problem;  // a part of it, for misuse
        };
        const Case cases[] = {
            {{}, Action::Start, std::nullopt, ""},
            {{"/roms/Sonic (USA).zip"}, Action::Start, "/roms/Sonic (USA).zip", ""},
            {{"game.bin"}, Action::Start, "game.bin", ""},
            {{"-"}, Action::Start, "-", ""},
            {{"--", "-odd.bin"}, Action::Start, "-odd.bin", ""},
            {{"--help"}, Action::Help, std::nullopt, ""},
            {{"-h", "game.bin"}, Action::Help, std::nullopt, ""},
            {{"game.bin", "--help"}, Action::Help, std::nullopt, ""},
            {{"--version"}, Action::Version, std::nullopt, ""},
            {{"--", "--help"}, Action::Start, "--help", ""},
            {{"--bogus"}, Action::Misuse, std::nullopt, "unknown option --bogus"},
            {{"-platform", "offscreen"}, Action::Misuse, std::nullopt, "unknown option -platform"},
            {{"a.bin", "b.bin"}, Action::Misuse, std::nullopt, "a.bin and b.bin"},
            {{"--", "a.bin", "--", "b.bin"}, Action::Misuse, std::nullopt, "a.bin and --"},
            {{""}, Action::Misuse, std::nullopt, "empty"},
        };
        for (const Case& c : cases) {
            const CommandLineOptions options = cartivo::ui::ParseCommandLine(c.arguments);
            const QString what = QString::fromStdString(c.arguments.empty() ? std::string("(none)")
                                                                            : c.arguments.front());
            QVERIFY2(options.action == c.action, qPrintable(what));
            QVERIFY2(options.image == c.image, qPrintable(what));
            QVERIFY2(options.problem.find(c.problem) != std::string::npos,
                     qPrintable(what + ": " + QString::fromStdString(options.problem)));
        }
        QVERIFY(cartivo::ui::UsageText("cartivo").starts_with("Usage: cartivo [IMAGE]\n"));
        QCOMPARE(QString::fromStdString(cartivo::ui::VersionText()), QString("Cartivo 1.3\n"));
    }

    void ADroppedFileGoesIntoItsSlot() {
        struct Case {
            const char* what;
            std::vector<const char*> files;  // under D:
            const char* target;              // the control it is dropped on
            const char* text1;
            const char* text4;
            bool zipTicked;
        };
        const Case cases[] = {
            {"an image on the window",
             {"Sonic (USA).bin"},
             "Cartivo",
             "D:\\Sonic (USA).bin",
             "c:\\sega\\genem\\genem.exe",
             false},
            {"a packed image on Text1",
             {"Pack.ZIP"},
             "Text1",
             "D:\\Pack.ZIP",
             "c:\\sega\\genem\\genem.exe",
             true},
            {"the emulator, in capitals",
             {"Emu/GENEM.EXE"},
             "Text1",
             "",
             "D:\\Emu\\GENEM.EXE",
             false},
            {"the other emulator, on Text4",
             {"Emu/GenNew.exe"},
             "Text4",
             "",
             "D:\\Emu\\GenNew.exe",
             false},
            {"a name that only begins as the emulator's",
             {"Emu/genem.exe.bak"},
             "Run",
             "D:\\Emu\\genem.exe.bak",
             "c:\\sega\\genem\\genem.exe",
             false},
            {"several: the first",
             {"second.bin", "Pack.ZIP"},
             "Frame1",
             "D:\\second.bin",
             "c:\\sega\\genem\\genem.exe",
             false},
        };
        for (const Case& c : cases) {
            Rig rig;
            QList<QUrl> urls;
            for (const char* file : c.files)
                urls.append(Local(rig.roms / file));
            QMimeData data;
            data.setUrls(urls);
            QWidget* target = std::string(c.target) == "Cartivo"
                                  ? static_cast<QWidget*>(&rig.window)
                                  : rig.window.findChild<QWidget*>(c.target);
            QVERIFY2(target, c.what);
            QVERIFY2(DragAndDrop(target, data), c.what);
            QCOMPARE(rig.text1->text(), QString::fromUtf8(c.text1));
            QCOMPARE(rig.text4->text(), QString::fromUtf8(c.text4));
            QCOMPARE(rig.zip->isChecked(), c.zipTicked);
            QVERIFY2(rig.boxes.shown.empty(), c.what);
        }
    }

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

    void ADropOfNoLocalFileIsRefused() {
        Rig rig;
        rig.text1->setText("C:\\KEPT.BIN");
        QMimeData remote;
        remote.setUrls({QUrl("https://example.com/Sonic.bin")});
        QMimeData remoteFirst;
        remoteFirst.setUrls(
            {QUrl("https://example.com/Sonic.bin"), Local(rig.roms / "second.bin")});
        QMimeData text;
        text.setText("D:\\Sonic (USA).bin");
        for (const QMimeData* data : {&remote, &remoteFirst}) {
            for (const char* target : {"Text1", "Text4", "Frame1", "Run"})
                QVERIFY2(!DragAndDrop(rig.window.findChild<QWidget*>(target), *data), target);
            QVERIFY(!DragAndDrop(&rig.window, *data));
        }
        // Text is no file: refused beside the text boxes, which keep taking it as typing.
        QVERIFY(!DragAndDrop(rig.window.findChild<QWidget*>("Frame1"), text));
        QVERIFY(!DragAndDrop(&rig.window, text));
        QCOMPARE(rig.text1->text(), QString("C:\\KEPT.BIN"));
        QCOMPARE(rig.text4->text(), QString("c:\\sega\\genem\\genem.exe"));
        QVERIFY(rig.boxes.shown.empty());
    }

    void ADroppedFileThatIsGoneIsSaidInABoxAndTheSlotIsKept() {
        Rig rig;
        rig.text1->setText("C:\\KEPT.BIN");
        QMimeData data;
        data.setUrls({Local(rig.roms / "vanished.bin")});
        QVERIFY(DragAndDrop(&rig.window, data));
        QCOMPARE(rig.text1->text(), QString("C:\\KEPT.BIN"));
        QCOMPARE(rig.boxes.shown.size(), std::size_t{1});
        const std::string said = rig.boxes.shown.front().text;
        QVERIFY2(said.find((rig.roms / "vanished.bin").string()) != std::string::npos,
                 said.c_str());
        QVERIFY(!fs::exists(rig.roms / "vanished.bin"));
    }
};

QTEST_MAIN(HandedFileTest)
#include "handed_file_test.moc"
