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
using cartivo::test::Rig;
using cartivo::test::WriteFile;
using cartivo::ui::CommandLineOptions;
using cartivo::ui::SingleWindow;

// Checks what becomes of a file name on its way into the window. One test feeds argument lists
// straight to the parser; the others build a rig holding a real window, temporary drives and a
// scripted message box. They then either send drag and drop events to a control or let a later
// start hand over a path. The outcome is read back from the two text boxes, the zip tick and the
// boxes recorded as shown. The hand-over tests first make sure that the rig's window has claimed
// the settings file, since later starts find it through that claim.
class HandedFileTest : public QObject {
    Q_OBJECT

private slots:
    // Boxes are measured as the user sees them.
    void initTestCase() { cartivo::ui::ApplyPeriodLook(*qApp); }

    void CommandLineIsReadWithoutADisplay() {
        using Action = CommandLineOptions::Action;
        // Arguments come without the program's name, so an empty list is a plain start with no
        // image.
        struct Case {
            std::vector<std::string> arguments;
            Action action;
            std::optional<std::string> image;
            // An empty text is found at position 0 of any string, so rows with "" pass whatever
            // the problem says; the wording is checked in the misuse rows alone.
            const char* problem;  // a part of it, for misuse
        };
        // The rows pin down precedence. Help wins even after an image ("game.bin --help"), but
        // "--" ends the options, so "-- --help" starts with an image called "--help". A second
        // "--" is an ordinary name by then: "-- a.bin -- b.bin" fails over the two images "a.bin"
        // and "--".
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
            // The label is the first argument alone, so several rows share "--" or "game.bin". The
            // empty list needs its own label because front() on an empty vector is undefined.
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

    // The file's name picks the slot, not the control under the pointer: GENEM.EXE dropped on
    // Text1 lands in Text4 and leaves Text1 empty. The name must match whole and in any case, so
    // genem.exe.bak counts as an image.
    void ADroppedFileGoesIntoItsSlot() {
        struct Case {
            const char* what;
            std::vector<const char*> files;  // under D:
            const char* target;              // the control it is dropped on
            const char* text1;
            const char* text4;
            // Follows the file that was taken: Pack.ZIP alone ticks it, while Pack.ZIP as the
            // second of two files does not.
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
            // A new rig for each row, so that a slot filled or a tick set by one row cannot make
            // the next one pass.
            Rig rig;
            QList<QUrl> urls;
            for (const char* file : c.files)
                urls.append(Local(rig.roms / file));
            QMimeData data;
            data.setUrls(urls);
            // findChild looks among the window's descendants and never returns the window itself,
            // so that target is picked by hand.
            QWidget* target = std::string(c.target) == "Cartivo"
                                  ? static_cast<QWidget*>(&rig.window)
                                  : rig.window.findChild<QWidget*>(c.target);
            QVERIFY2(target, c.what);
            // DragAndDrop processes events after the drop, because the slot is filled only once
            // the drop has been answered; the slots can therefore be read right away.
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
        // The first address decides: the local second.bin behind a remote one is not picked out,
        // and the whole drop is refused.
        QMimeData remoteFirst;
        remoteFirst.setUrls(
            {QUrl("https://example.com/Sonic.bin"), Local(rig.roms / "second.bin")});
        // Pointers, because a QMimeData is a QObject and cannot be copied into the list.
        for (const QMimeData* data : {&remote, &remoteFirst}) {
            for (const char* target : {"Text1", "Text4", "Frame1", "Run"})
                QVERIFY2(!DragAndDrop(rig.window.findChild<QWidget*>(target), *data), target);
            QVERIFY(!DragAndDrop(&rig.window, *data));
        }
        QCOMPARE(rig.text1->text(), QString("C:\\KEPT.BIN"));
        QCOMPARE(rig.text4->text(), QString("c:\\sega\\genem\\genem.exe"));
        QVERIFY(rig.boxes.shown.empty());
    }

    // Addresses as file managers write them: with this machine's name, or after a comment.
    void ADropGivesTheFirstAddressOfThisMachine() {
        struct Case {
            const char* what;
            QByteArray list;  // text/uri-list
            const char* text1;
        };
        // One rig serves all rows here, so the text is reset before each drop. The last row leaves
        // D:\Pack.ZIP behind, which the refusals at the end expect to find untouched; a row added
        // after it changes that value.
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
            // Raw bytes rather than setUrls, so that the comments, host names and line ends reach
            // the window exactly as written in the row.
            data.setData("text/uri-list", c.list);
            QVERIFY2(DragAndDrop(rig.text1, data), c.what);
            QCOMPARE(rig.text1->text(), QString::fromUtf8(c.text1));
        }
        QVERIFY(rig.boxes.shown.empty());

        // Another machine's file is not local, whatever its path.
        QMimeData remote;
        // second.bin does exist under this path on this machine, so the host name is the one
        // reason left to refuse it.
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
        // After the NUL, as the system writes the rest of a dropped address's path.
        const std::string rest = fs::path("/../Sonic (USA).bin").make_preferred().string();
        // The NUL is added as a counted string, since a "\0" literal would append nothing. Read up
        // to the NUL, the name is second.bin; tidied as a path, the ".." cancels "second.bin" with
        // its NUL and leaves Sonic (USA).bin. Both files exist, so a check for existence would not
        // catch the mix-up.
        const std::string name = (rig.roms / "second.bin").string() + std::string(1, '\0') + rest;
        const std::string said = "Cartivo does not take " + (rig.roms / "second.bin").string() +
                                 "%00" + rest +
                                 ": the name holds a NUL byte, which no file name can.";
        // HandedOver says that the name was delivered, not that it was accepted; the refusal shows
        // in the box and in the kept text.
        QCOMPARE(rig.HandOver(name), SingleWindow::Outcome::HandedOver);
        QCOMPARE(rig.text1->text(), QString("C:\\KEPT.BIN"));
        QCOMPARE(rig.boxes.shown.size(), std::size_t{1});
        QCOMPARE(rig.boxes.shown[0].text, said);

        QMimeData data;
        data.setData("text/uri-list",
                     Local(rig.roms / "second.bin").toEncoded() + "%00/../Sonic%20(USA).bin\r\n");
        // Unlike a remote address, this drop is taken and then answered with a box, so DragAndDrop
        // returns true although the slot stays as it was.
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
        // Declared outside the hook so that its final value can be checked after the box has
        // closed.
        int later = 0;
        // Runs while a box is up. The first box is already counted in shown by then, so the test
        // for 1 lets the thirty hand-overs happen during that box and not again during the second.
        rig.boxes.whileShown = [&] {
            if (rig.boxes.shown.size() != 1)
                return;
            for (later = 1; later <= 30; ++later) {
                const std::string image = (gone / (std::to_string(later) + ".bin")).string();
                QCOMPARE(rig.HandOver(image), SingleWindow::Outcome::HandedOver);
            }
        };
        QCOMPARE(rig.HandOver((gone / "0.bin").string()), SingleWindow::Outcome::HandedOver);
        // The loop leaves 31 only if it ran to its end. A QCOMPARE that fails inside the hook
        // returns from the hook alone, so this also shows that none of the thirty stopped it.
        QCOMPARE(later, 31);
        QCOMPARE(rig.boxes.mostOpen, 1);
        // Of 31 hand-overs two are said: 0.bin, which opened the first box, and 30.bin, the last
        // to arrive while it was up.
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
        // show() returns at once where exec() would block, so the test can go on handing over
        // files while the box is modal.
        box.show();
        QCOMPARE(QApplication::activeModalWidget(), &box);
        // A missing file first, then one that exists: had the first not been replaced, it would
        // have brought up a box of its own after the wait.
        QCOMPARE(rig.HandOver((rig.roms / "gone.bin").string()), SingleWindow::Outcome::HandedOver);
        QCOMPARE(rig.HandOver((rig.roms / "second.bin").string()),
                 SingleWindow::Outcome::HandedOver);
        // Keeps the event loop running for half a second, so that a hand-over that did not wait
        // would have had time to show itself.
        QTest::qWait(500);
        QVERIFY(rig.boxes.shown.empty());
        QCOMPARE(rig.text1->text(), QString("C:\\KEPT.BIN"));
        box.hide();
        // The waiting hand-over is carried out from the event loop some time after the box is
        // hidden, so the text is polled instead of compared once.
        QTRY_COMPARE(rig.text1->text(), QString("D:\\second.bin"));
        QVERIFY(rig.boxes.shown.empty());
    }

    void ADroppedFileThatIsGoneIsSaidInABoxAndTheSlotIsKept() {
        Rig rig;
        rig.text1->setText("C:\\KEPT.BIN");
        QMimeData data;
        data.setUrls({Local(rig.roms / "vanished.bin")});
        // The drag is taken because the address is local; that the file is missing is told
        // afterwards, in the box.
        QVERIFY(DragAndDrop(&rig.window, data));
        QCOMPARE(rig.text1->text(), QString("C:\\KEPT.BIN"));
        QCOMPARE(rig.boxes.shown.size(), std::size_t{1});
        const std::string said = rig.boxes.shown.front().text;
        QVERIFY2(said.find((rig.roms / "vanished.bin").string()) != std::string::npos,
                 said.c_str());
        QVERIFY(!fs::exists(rig.roms / "vanished.bin"));
    }
};

// Creates the QApplication that the widgets and initTestCase need before the private slots are run
// as tests.
QTEST_MAIN(HandedFileTest)
#include "handed_file_test.moc"
