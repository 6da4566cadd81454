// SPDX-License-Identifier: GPL-3.0-or-later
// Files handed to Cartivo from outside: the command line read, drops on the main window, and
// the images that later starts hand to it.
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

#include "host/host_setup.h"
#include "host/qt/qt_message_box.h"
#include "tests/support/scripted_message_box.h"
#include "tests/support/temp_prefix.h"
#include "tests/ui/later_start.h"
#include "ui/command_line_options.h"
#include "ui/hand_overs.h"
#include "ui/handed_file.h"
#include "ui/main_window.h"
#include "ui/period_look.h"
#include "ui/single_window.h"

namespace fs = std::filesystem;
using cartivo::test::ReadFile;
using cartivo::test::WriteFile;
using cartivo::test::WriteScript;
using cartivo::ui::CommandLineOptions;
using cartivo::ui::SingleWindow;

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
        cartivo::host::MakeHost({prefix.path(), std::nullopt});
    cartivo::ui::MainWindow window{*host, boxes};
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

// The control that Qt gives a drag over the middle of the control: the deepest widget there
// that takes drops (for the combo box, its text box).
QWidget* DropTargetIn(QWidget* control) {
    QWidget* at = control->childAt(control->rect().center());
    QWidget* target = at ? at : control;
    while (target && !target->acceptDrops())
        target = target->parentWidget();
    return target;
}

// Whether the control's drop target takes the data as it is dragged in: when it does not, the
// cursor shows that it cannot be dropped there.
bool DragEnterTaken(QWidget* control, const QMimeData& data) {
    QWidget* target = DropTargetIn(control);
    QDragEnterEvent enter(target->rect().center(), Qt::CopyAction | Qt::MoveAction, &data,
                          Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    return enter.isAccepted();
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

// A runtime folder of the user's own for the one-window rule, in the folder.
fs::path PrivateRuntimeFolder(const fs::path& in) {
    const fs::path folder = in / "runtime";
    fs::create_directory(folder);
    fs::permissions(folder, fs::perms::owner_all);
    qputenv("XDG_RUNTIME_DIR", folder.c_str());
    return folder;
}

// The window of a first start, shown, and later starts that hand it their images.
struct HandOverRig : Rig {
    HandOverRig() {
        first.SetReceiver(
            [this](const std::optional<std::string>& image) { handOvers->Receive(image); });
        window.show();
        handOvers->Open(std::nullopt);
        text1->setText("C:\\KEPT.BIN");
    }
    // As a later start does it; its outcome.
    SingleWindow::Outcome HandOver(const std::string& image) {
        return cartivo::test::WhileAnswering(cartivo::test::StartLater(settings, image));
    }

    fs::path runtime = PrivateRuntimeFolder(prefix.path());
    std::string settings = (prefix.driveC() / "Cartivo.ini").string();
    SingleWindow first{settings};
    bool claimed = first.ClaimOrHandOver(std::nullopt) == SingleWindow::Outcome::FirstWindow;
    cartivo::ui::HandOvers* handOvers = new cartivo::ui::HandOvers(*host, window);
};

// Every line of the text, as a box shows it, in characters.
qsizetype LongestLine(const std::string& text) {
    qsizetype longest = 0;
    for (const QString& line : QString::fromStdString(text).split(QChar('\r')))
        longest = std::max(longest, line.size());
    return longest;
}

}  // namespace

class HandedFileTest : public QObject {
    Q_OBJECT

private slots:
    // Boxes are measured as the user sees them.
    void initTestCase() { cartivo::ui::ApplyPeriodLook(*qApp); }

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
        // Text that names no file is refused on the text boxes too, and beside them.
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

    // Addresses as file managers write them: with this machine's name, or after a comment.
    void ADropGivesTheFirstAddressOfThisMachine() {
        struct Case {
            const char* what;
            QByteArray list;  // text/uri-list
            const char* text1;
        };
        Rig rig;
        const QByteArray roms = QUrl::fromLocalFile(QString::fromStdString(rig.roms.string()))
                                    .toEncoded()
                                    .mid(int(std::strlen("file://")));
        const Case cases[] = {
            {"file://localhost/", "file://localhost" + roms + "/second.bin\r\n", "D:\\second.bin"},
            {"in capitals", "file://LOCALHOST" + roms + "/Sonic%20(USA).bin\r\n",
             "D:\\Sonic (USA).bin"},
            {"after a comment",
             "# dragged from the file manager\r\nfile://" + roms + "/second.bin\r\nfile://" + roms +
                 "/Pack.ZIP\r\n",
             "D:\\second.bin"},
            {"after a comment and a blank line, with LF alone",
             "#one\n\n#two\nfile://" + roms + "/Pack.ZIP\n", "D:\\Pack.ZIP"},
        };
        for (const Case& c : cases) {
            rig.text1->setText("C:\\KEPT.BIN");
            QMimeData data;
            data.setData("text/uri-list", c.list);
            QVERIFY2(DragAndDrop(rig.text1, data), c.what);
            QCOMPARE(rig.text1->text(), QString::fromUtf8(c.text1));
        }
        QVERIFY(rig.boxes.shown.empty());

        // Another machine's file is not local, whatever its path.
        QMimeData remote;
        remote.setData("text/uri-list", "file://otherhost" + roms + "/second.bin\r\n");
        QVERIFY(!DragAndDrop(rig.text1, remote));
        // Nor is an address without a full path, which would be taken from wherever Cartivo is.
        QMimeData relative;
        relative.setData("text/uri-list", "file:second.bin\r\n");
        QVERIFY(!DragAndDrop(rig.text1, relative));
        QMimeData commentOnly;
        commentOnly.setData("text/uri-list", "# nothing follows\r\n");
        QVERIFY(!DragAndDrop(rig.text1, commentOnly));
        QCOMPARE(rig.text1->text(), QString("D:\\Pack.ZIP"));
    }

    // The system reads a name up to a NUL byte: a name that holds one would be checked as one
    // file and put into the slot as another.
    void ANameHoldingANulIsRefusedInABox() {
        HandOverRig rig;
        QVERIFY(rig.claimed);
        const std::string name =
            (rig.roms / "second.bin").string() + std::string(1, '\0') + "/../Sonic (USA).bin";
        const std::string said = "Cartivo does not take " + (rig.roms / "second.bin").string() +
                                 "%00/../Sonic (USA).bin: the name holds a NUL byte, which no "
                                 "file name can.";
        QCOMPARE(rig.HandOver(name), SingleWindow::Outcome::HandedOver);
        QCOMPARE(rig.text1->text(), QString("C:\\KEPT.BIN"));
        QCOMPARE(rig.boxes.shown.size(), std::size_t{1});
        QCOMPARE(rig.boxes.shown[0].text, said);

        QMimeData data;
        data.setData("text/uri-list",
                     Local(rig.roms / "second.bin").toEncoded() + "%00/../Sonic%20(USA).bin\r\n");
        QVERIFY(DragAndDrop(&rig.window, data));
        QCOMPARE(rig.text1->text(), QString("C:\\KEPT.BIN"));
        QCOMPARE(rig.boxes.shown.size(), std::size_t{2});
        QCOMPARE(rig.boxes.shown[1].text, said);
    }

    // Each hand-over of a file that is gone has a box to say so; those that come while it is
    // up never open a box inside it. The latest waits and is said next; the ones between it
    // and the first would say the same of files no longer asked for.
    void AFloodOfHandOversOfMissingFilesLeavesOneBoxAtATime() {
        HandOverRig rig;
        QVERIFY(rig.claimed);
        const fs::path gone = rig.roms / "gone";
        int later = 0;
        rig.boxes.whileShown = [&] {
            if (rig.boxes.shown.size() != 1)
                return;
            for (later = 1; later <= 30; ++later) {
                const std::string image = (gone / (std::to_string(later) + ".bin")).string();
                QCOMPARE(rig.HandOver(image), SingleWindow::Outcome::HandedOver);
            }
        };
        QCOMPARE(rig.HandOver((gone / "0.bin").string()), SingleWindow::Outcome::HandedOver);
        QCOMPARE(later, 31);
        QCOMPARE(rig.boxes.mostOpen, 1);
        QCOMPARE(rig.boxes.shown.size(), std::size_t{2});
        QVERIFY(rig.boxes.shown[0].text.find((gone / "0.bin").string()) != std::string::npos);
        QVERIFY2(rig.boxes.shown[1].text.find((gone / "30.bin").string()) != std::string::npos,
                 rig.boxes.shown[1].text.c_str());
        QCOMPARE(rig.text1->text(), QString("C:\\KEPT.BIN"));
    }

    // A box of the window's own (a Run's, a Quit's) is not covered by one of a hand-over: the
    // hand-over waits for it, and a later one takes its place.
    void AHandOverWaitsForAModalBoxOfTheWindow() {
        HandOverRig rig;
        QVERIFY(rig.claimed);
        QDialog box;
        box.setModal(true);
        box.show();
        QCOMPARE(QApplication::activeModalWidget(), &box);
        QCOMPARE(rig.HandOver((rig.roms / "gone.bin").string()), SingleWindow::Outcome::HandedOver);
        QCOMPARE(rig.HandOver((rig.roms / "second.bin").string()),
                 SingleWindow::Outcome::HandedOver);
        QTest::qWait(500);
        QVERIFY(rig.boxes.shown.empty());
        QCOMPARE(rig.text1->text(), QString("C:\\KEPT.BIN"));
        box.hide();
        QTRY_COMPARE(rig.text1->text(), QString("D:\\second.bin"));
        QVERIFY(rig.boxes.shown.empty());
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
