// SPDX-License-Identifier: GPL-3.0-or-later
// Files handed to Cartivo from outside: the command line read, and drops on the main window.
#include <QCheckBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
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
#include "ui/main_window.h"

namespace fs = std::filesystem;
using cartivo::test::WriteFile;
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
