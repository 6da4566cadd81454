// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "tests/support/temp_prefix.h"
#include "tests/support/window_stage.h"
#include "tests/ui/window_rig.h"
#include "ui/about_box.h"
#include "ui/directory_list.h"
#include "ui/drive_list.h"
#include "ui/file_list.h"
#include "ui/file_selector.h"
#include "ui/main_window.h"
#include "ui/period_look.h"

namespace fs = std::filesystem;
using cartivo::test::WriteFile;
using namespace cartivo::ui;

namespace {

// A main window on a prefix with drives C: and D: and an unplugged E:.
struct Rig : cartivo::test::WindowRig {
    Rig() {
        // GAME.BIN, sonic.smd and pack.zip match the cartridge selector's pattern, whatever their
        // case. notes.txt does not match, and .hidden.bin matches but is a hidden file, so neither
        // may turn up in the file list.
        for (const char* file : {"GAME.BIN", "sonic.smd", "pack.zip", "notes.txt", ".hidden.bin"}) {
            WriteFile(prefix.driveC() / "SEGA" / "ROMS" / file, "x");
        }
        WriteFile(prefix.driveC() / "SEGA" / "ROMS" / "locked.md", "x");
        // Replaces all permissions with read for the owner, so the file is read-only. Tests that
        // remove this folder go through RemoveAll for its sake.
        fs::permissions(prefix.driveC() / "SEGA" / "ROMS" / "locked.md", fs::perms::owner_read);
        WriteFile(prefix.driveC() / "GAME.BIN", "x");
        WriteFile(prefix.driveC() / "EMU" / "genem.exe", "x");
        WriteFile(d / "DUMP.BIN", "x");
    }

    // Shows the selector before asking for it, so the pointer is there to dereference. A later
    // call shows the same object again, which lets a test keep its reference over a Cancel and a
    // new showing.
    FileSelector& Game() {
        window.ShowCartridgeSelector();
        return *window.gameFileSelector();
    }
    FileSelector& Exe() {
        window.ShowEmulatorSelector();
        return *window.exeFileSelector();
    }
    // Hides the selector through its own button. Tests use it to change the disk while the
    // selector is hidden and then call Game() or Exe() for a new showing.
    static void Cancel(FileSelector& selector) {
        QTest::mouseClick(In<QPushButton>(selector, "Command2"), Qt::LeftButton);
        QVERIFY(!selector.isVisible());
    }
    // Cuts each entry to its letter and colon, so that "f: [Jeux été]" gives "f:" and the
    // comparison does not depend on the folder names behind the drives.
    static QStringList DriveLetters(QComboBox* drives) {
        QStringList letters;
        for (int i = 0; i < drives->count(); ++i)
            letters << drives->itemText(i).left(2);
        return letters;
    }
    template <typename Widget>
    static Widget* In(QWidget& parent, const char* name) {
        // Looks a child up by type and object name. The name is case-sensitive, so "COmmand1" must
        // be written just so; a wrong name or type gives a null pointer.
        return parent.findChild<Widget*>(name);
    }
    // Compares names without blanks around them; the test of the indents checks separately that
    // the directory list holds none.
    static QStringList Entries(QListWidget* list) {
        QStringList entries;
        for (int i = 0; i < list->count(); ++i)
            entries << list->item(i)->text().trimmed();
        return entries;
    }
    static void ClickEntry(QListWidget* list, const QString& text, bool twice = false) {
        // Takes the first entry that ends with the text, so a name that is also the end of an
        // earlier entry would pick that one.
        const auto found = list->findItems(text, Qt::MatchEndsWith);
        QVERIFY2(!found.isEmpty(), qPrintable(text));
        const QRect place = list->visualItemRect(found.front());
        // visualItemRect gives viewport coordinates, so the click is sent to the viewport and not
        // to the list widget around it.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, place.center());
        if (twice)
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, place.center());
    }

    // Removes the folder and all in it, its read-only files too, which Windows keeps.
    static void RemoveAll(const fs::path& folder) {
        // Adds the owner's rights to every entry below the folder before anything is deleted. The
        // add option keeps the rights already there; without it the call would replace them.
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(folder);
    }

    // Member initialisers run after the base class is built and before the constructor's body. So
    // the prefix is ready here, and the body can already write DUMP.BIN into d.
    fs::path d = prefix.AddDrive('D');
    fs::path e = cartivo::test::AddUnpluggedDrive(prefix, 'E');
};

}  // namespace

class FileSelectorTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the first test, so every window is built with the period look that the
    // checks of fonts, colours and sizes expect.
    void initTestCase() { ApplyPeriodLook(*qApp); }

    void bothSelectorsFollowTheirDesign() {
        Rig rig;
        // Both selectors are shown first: the table below stores their pointers, and the loop
        // reads a window handle, which exists only once a window has been created.
        rig.window.ShowCartridgeSelector();
        rig.window.ShowEmulatorSelector();
        struct Case {
            FileSelector* selector;
            const char* caption;
            QPoint position;
            const char* accept;
            int fileTop;
            int acceptTop;
            int directoryLeft;
            // Tells the two selectors apart as well: besides the font, it decides which file
            // pattern is expected at the end of the loop.
            bool bold;
            QColor listBase;
        };
        // Taken from the application's palette and not written as a fixed colour: the emulator
        // selector's lists are expected to keep the default base.
        const QColor white = QApplication::palette().color(QPalette::Base);
        const Case cases[] = {
            {rig.window.gameFileSelector(), "Select a Sega Megadrive/Genesis Cartridge Image...",
             QPoint(86, 140), "Ok", 17, 191, -1, true, QColor(192, 192, 255)},
            {rig.window.exeFileSelector(), "Find out the Emulator...", QPoint(89, 186), "Select",
             16, 192, 0, false, white},
        };
        for (const Case& c : cases) {
            FileSelector& s = *c.selector;
            QCOMPARE(s.windowTitle(), QString(c.caption));
            QCOMPARE(s.size(), QSize(493, 220));
            QCOMPARE(s.pos(), c.position);
            QCOMPARE(s.windowType(), Qt::Tool);
            QVERIFY(!(s.windowFlags() & Qt::WindowCloseButtonHint));
            QCOMPARE(s.palette().color(QPalette::Window), QColor(192, 192, 255));
            // The order counts in this comparison: the 32-pixel icon has to come before the
            // 16-pixel one.
            QCOMPARE(s.windowIcon().availableSizes(), QList<QSize>({QSize(32, 32), QSize(16, 16)}));
            QCOMPARE(Rig::In<QWidget>(s, "drive1")->geometry(), QRect(8, 16, 137, 22));
            QCOMPARE(Rig::In<QWidget>(s, "Dir1")->geometry(), QRect(8, 64, 137, 146));
            QCOMPARE(Rig::In<QWidget>(s, "File1")->geometry(), QRect(168, c.fileTop, 313, 116));
            QCOMPARE(Rig::In<QWidget>(s, "text1")->geometry(), QRect(168, 152, 313, 25));
            QCOMPARE(Rig::In<QPushButton>(s, "COmmand1")->geometry(),
                     QRect(160, c.acceptTop, 65, 25));
            QCOMPARE(Rig::In<QPushButton>(s, "COmmand1")->text(), QString(c.accept));
            QCOMPARE(Rig::In<QPushButton>(s, "Command2")->text(), QString("Cancel"));
            // Cancel has one place in both selectors. The accept button beside it does not: its
            // top is 191 in the cartridge selector, a pixel above Cancel, and 192 in the emulator
            // selector, level with it. Hence acceptTop in the table.
            QCOMPARE(Rig::In<QPushButton>(s, "Command2")->geometry(), QRect(424, 192, 65, 25));
            QCOMPARE(Rig::In<QGroupBox>(s, "Frame1")->title(), QString("Drive"));
            QCOMPARE(Rig::In<QGroupBox>(s, "Frame2")->geometry().left(), c.directoryLeft);
            QCOMPARE(Rig::In<QGroupBox>(s, "Frame3")->title(), QString("File selected"));
            QCOMPARE(Rig::In<QGroupBox>(s, "Frame4")->title(), QString("Files"));
            QCOMPARE(Rig::In<QWidget>(s, "File1")->font().bold(), c.bold);
            QCOMPARE(Rig::In<QWidget>(s, "File1")->palette().color(QPalette::Base), c.listBase);
            QCOMPARE(Rig::In<QWidget>(s, "text1")->palette().color(QPalette::Base), c.listBase);
            QCOMPARE(Rig::In<QWidget>(s, "drive1")->palette().color(QPalette::Base), c.listBase);
            // Scroll bars and arrow buttons inside the lists keep the grey of the period.
            QCOMPARE(Rig::In<QWidget>(s, "drive1")->palette().color(QPalette::Button),
                     QColor(192, 192, 192));
            QCOMPARE(Rig::In<QWidget>(s, "Dir1")->palette().color(QPalette::Button),
                     QColor(192, 192, 192));
            // A window of its own, so that the main window can come above it.
            QVERIFY(!s.parentWidget());
            // A window can have no parent widget and still be tied to another through its native
            // handle, so both links are checked.
            QVERIFY(!s.windowHandle()->transientParent());
            QCOMPARE(Rig::In<FileList>(s, "File1")->Pattern(),
                     std::string(c.bold ? "*.md;*.smd;*.bin;*.zip;*.mgd" : "*.exe"));
        }
        // Checked outside the loop because the cartridge selector's directory list has a darker
        // base, 128, 128, 255, than the 192, 192, 255 of its other lists.
        QCOMPARE(Rig::In<QWidget>(*rig.window.gameFileSelector(), "Dir1")
                     ->palette()
                     .color(QPalette::Base),
                 QColor(128, 128, 255));
    }

    void listsShowDrivesFoldersAndMatchingFiles() {
        Rig rig;
        // Set before the first showing, because a new selector opens in the host's current
        // directory. Without this line it would open in C:\, as the tests that leave it out
        // expect.
        rig.host->ChangeDirectory("C:\\SEGA\\ROMS");
        FileSelector& s = rig.Game();
        auto* drives = Rig::In<QComboBox>(s, "drive1");
        QCOMPARE(drives->count(), 4);  // C:, D:, E: and Z:
        QVERIFY(drives->itemText(0).startsWith("c:"));
        QVERIFY(drives->currentText().startsWith("c:"));
        QCOMPARE(Rig::In<DirectoryList>(s, "Dir1")->Path(), std::string("C:\\SEGA\\ROMS"));
        // The list holds the path from the root down to the folder shown, followed by its
        // sub-folders; ROMS has none here.
        QCOMPARE(Rig::Entries(Rig::In<QListWidget>(s, "Dir1")),
                 QStringList({"C:\\", "SEGA", "ROMS"}));
        QCOMPARE(
            Rig::Entries(Rig::In<QListWidget>(s, "File1")),
            QStringList({"GAME.BIN", "locked.md", "pack.zip",
                         "sonic.smd"}));  // hidden files are left out, read-only ones are listed
        // A widget in an inactive window never reports focus, and a platform may decline to
        // activate the window, so focus is demanded only where the selector is active.
        QVERIFY(Rig::In<QWidget>(s, "drive1")->hasFocus() || !s.isActiveWindow());
    }

    void theDirectoryListIndentsEachLevelUnderItsFolderIcon() {
        Rig rig;
        // OLD is made before NEW, so finding NEW first below shows that the sub-folders are sorted
        // by name and not listed as they were made.
        fs::create_directories(rig.prefix.driveC() / "SEGA" / "ROMS" / "OLD");
        fs::create_directories(rig.prefix.driveC() / "SEGA" / "ROMS" / "NEW");
        rig.host->ChangeDirectory("C:\\SEGA\\ROMS");
        FileSelector& s = rig.Game();
        auto* dir = Rig::In<QListWidget>(s, "Dir1");
        QCOMPARE(Rig::Entries(dir), QStringList({"C:\\", "SEGA", "ROMS", "NEW", "OLD"}));
        for (int i = 0; i < dir->count(); ++i)
            QCOMPARE(dir->item(i)->text(), dir->item(i)->text().trimmed());  // no blanks

        // Where each entry's icon starts and what it shows, from the list as it is drawn.
        dir->clearSelection();
        // Grabbed after the selection is cleared, since a highlighted row would differ from the
        // background at its very edge and be taken for the start of an icon.
        const QImage drawn = dir->viewport()->grab().toImage();
        const QColor background = dir->palette().color(QPalette::Base);
        QList<int> iconLeft;
        QList<QImage> icons;
        for (int i = 0; i < dir->count(); ++i) {
            const QRect row = dir->visualItemRect(dir->item(i));
            int left = -1;
            // Goes through the row column by column and stops at the first one with a pixel that
            // is not background. The inner break leaves only the column; the test of left < 0 then
            // ends the outer loop. A blank row would keep -1.
            for (int x = row.left(); x <= row.right() && left < 0; ++x) {
                for (int y = row.top(); y <= row.bottom(); ++y) {
                    if (drawn.pixelColor(x, y) != background) {
                        left = x;
                        break;
                    }
                }
            }
            iconLeft << left;
            // Cuts out a square of 16 pixels, centred in the height of the row: in a row 20 pixels
            // high it starts (20 - 16) / 2 = 2 pixels below the top.
            icons << drawn.copy(left, row.top() + (row.height() - 16) / 2, 16, 16);
        }
        const int step = iconLeft[1] - iconLeft[0];
        // Also guards the comparison that follows: with a step of 0, a list without any indent
        // would satisfy it.
        QVERIFY2(step >= 4, "each level is indented");
        // NEW and OLD are on one level and share an indent. If the first icon started at 4 and the
        // step were 12, the expected places would be 4, 16, 28, 40 and 40.
        QCOMPARE(iconLeft, QList<int>({iconLeft[0], iconLeft[0] + step, iconLeft[0] + 2 * step,
                                       iconLeft[0] + 3 * step, iconLeft[0] + 3 * step}));
        QCOMPARE(icons[1], icons[0]);  // the path from the root: open folders
        QCOMPARE(icons[2], icons[0]);
        QCOMPARE(icons[4], icons[3]);  // the sub-folders: closed ones
        QVERIFY(icons[3] != icons[0]);
    }

    void clickAndDoubleClickFillTheTextAndTheTarget() {
        Rig rig;
        FileSelector& s = rig.Game();
        auto* dir = Rig::In<QListWidget>(s, "Dir1");
        auto* files = Rig::In<QListWidget>(s, "File1");
        auto* text1 = Rig::In<QLineEdit>(s, "text1");
        Rig::ClickEntry(files, "GAME.BIN");
        // The directory shown and the file name are joined with a single backslash, in the root
        // too, where the path already ends with one.
        QCOMPARE(text1->text(), QString("C:\\GAME.BIN"));

        // Entering a folder takes a click and a double click from ClickEntry; the spy shows that
        // both together change the path only once.
        QSignalSpy moved(Rig::In<DirectoryList>(s, "Dir1"), &DirectoryList::pathChanged);
        Rig::ClickEntry(dir, "SEGA", true);
        QCOMPARE(moved.count(), 1);
        Rig::ClickEntry(dir, "ROMS", true);
        // Only the directory list was clicked, so this shows that the file list follows it.
        QCOMPARE(Rig::In<FileList>(s, "File1")->Path(), std::string("C:\\SEGA\\ROMS"));
        QCOMPARE(text1->text(), QString("C:\\GAME.BIN"));  // changing directory keeps text1
        Rig::ClickEntry(files, "GAME.BIN");
        QCOMPARE(text1->text(), QString("C:\\SEGA\\ROMS\\GAME.BIN"));

        QVERIFY(s.isVisible());
        // A double click on a file accepts it as the button does: the selector hides and its path
        // goes to the main window.
        Rig::ClickEntry(files, "pack.zip", true);
        QVERIFY(!s.isVisible());
        // The main window's field is "Text1" and the selector's is "text1"; the two names differ
        // only in case.
        auto* mainText1 = rig.window.findChild<QLineEdit*>("Text1");
        QCOMPARE(mainText1->text(), QString("C:\\SEGA\\ROMS\\pack.zip"));
        // Check1 is ticked once the path of a zip file has been handed over. An empty path leaves
        // it unticked, as cancelOkAndSelectHandOverAsDesigned checks.
        QVERIFY(rig.window.findChild<QCheckBox*>("Check1")->isChecked());
        QCOMPARE(text1->text(), QString("C:\\SEGA\\ROMS\\pack.zip"));
        QVERIFY(rig.boxes.shown.empty());
    }

    void enterInTheFileListActsAsADoubleClick() {
        Rig rig;
        rig.host->ChangeDirectory("C:\\SEGA\\ROMS");
        FileSelector& s = rig.Game();
        auto* files = Rig::In<QListWidget>(s, "File1");
        files->setFocus();
        // The list starts with nothing chosen: the first Down reaches GAME.BIN and the second
        // locked.md. The text follows the current entry without a click.
        QTest::keyClick(files, Qt::Key_Down);
        QTest::keyClick(files, Qt::Key_Down);
        QCOMPARE(Rig::In<QLineEdit>(s, "text1")->text(), QString("C:\\SEGA\\ROMS\\locked.md"));
        QTest::keyClick(files, Qt::Key_Return);
        QVERIFY(!s.isVisible());
        QCOMPARE(rig.window.ImagePath(), std::string("C:\\SEGA\\ROMS\\locked.md"));
    }

    // Names that are not UTF-8 are listed as their Windows-1252 reading, and what is picked
    // reaches the slot with the native bytes.
    void namesThatAreNotUtf8AreListedReadAndPickedWithTheirBytes() {
        if (const auto why = cartivo::test::WhyNoNameHoldsOtherBytes())
            QSKIP(why->c_str());
        Rig rig;
        // The byte E9 is é in Windows-1252 and, standing alone, not valid UTF-8. A hex escape runs
        // on as long as hex digits follow; here t, a dot or the closing quote ends it, but a
        // letter from a to f would be swallowed.
        const fs::path old = rig.prefix.AddDrive('F', rig.prefix.path() / "Jeux \xE9t\xE9");
        WriteFile(old / "R\xE9tro" / "caf\xE9.bin", "x");
        rig.host->ChangeDirectory("F:\\");
        // The other tests stay on C:, where changing the directory is enough. For the selector to
        // open on F:, the current drive has to change as well.
        rig.host->ChangeDrive("F:");
        FileSelector& s = rig.Game();
        auto* drives = Rig::In<QComboBox>(s, "drive1");
        // The list shows the drive's folder name in brackets, read as Windows-1252. C3 A9 is the
        // same é in UTF-8, the form QString::fromUtf8 needs.
        QCOMPARE(drives->currentText(), QString::fromUtf8("f: [Jeux \xC3\xA9t\xC3\xA9]"));
        auto* dir = Rig::In<QListWidget>(s, "Dir1");
        QCOMPARE(Rig::Entries(dir), QStringList({"F:\\", QString::fromUtf8("R\xC3\xA9tro")}));
        Rig::ClickEntry(dir, QString::fromUtf8("R\xC3\xA9tro"), true);
        // Path() gives the native name with its single byte E9, while the entry on the screen
        // holds the Unicode letter. Building the path from the text shown in UTF-8 would name a
        // folder that does not exist.
        QCOMPARE(Rig::In<FileList>(s, "File1")->Path(), std::string("F:\\R\xE9tro"));
        QCOMPARE(Rig::Entries(dir), QStringList({"F:\\", QString::fromUtf8("R\xC3\xA9tro")}));
        auto* files = Rig::In<QListWidget>(s, "File1");
        QCOMPARE(Rig::Entries(files), QStringList({QString::fromUtf8("caf\xC3\xA9.bin")}));
        Rig::ClickEntry(files, QString::fromUtf8("caf\xC3\xA9.bin"), true);
        QVERIFY(!s.isVisible());
        QCOMPARE(rig.window.findChild<QLineEdit*>("Text1")->text(),
                 QString::fromUtf8("F:\\R\xC3\xA9tro\\caf\xC3\xA9.bin"));
        // The field above shows the readable form, but the path handed on keeps the bytes that are
        // on the disk.
        QCOMPARE(rig.window.ImagePath(), std::string("F:\\R\xE9tro\\caf\xE9.bin"));
        QVERIFY(rig.boxes.shown.empty());
    }

    void anUnpluggedDriveFallsBackToC() {
        Rig rig;
        rig.host->ChangeDirectory("C:\\SEGA");
        FileSelector& s = rig.Game();
        auto* drives = Rig::In<QComboBox>(s, "drive1");
        // Entry 0 is c:, 1 is d:, 2 is e: and 3 is z:. Setting the index from code is enough to
        // make the other lists follow.
        drives->setCurrentIndex(1);  // d:
        QCOMPARE(Rig::In<DirectoryList>(s, "Dir1")->Path(), std::string("D:\\"));
        QCOMPARE(Rig::Entries(Rig::In<QListWidget>(s, "File1")), QStringList({"DUMP.BIN"}));
        drives->setCurrentIndex(2);  // e:, whose folder is missing
        QVERIFY(drives->currentText().startsWith("c:"));
        // Falling back goes to the current directory of C:, which was set above, and not to its
        // root.
        QCOMPARE(Rig::In<DirectoryList>(s, "Dir1")->Path(), std::string("C:\\SEGA"));
        QCOMPARE(Rig::In<FileList>(s, "File1")->Path(), std::string("C:\\SEGA"));
        QVERIFY(rig.boxes.shown.empty());
    }

    // A drive linked while the launcher runs, as the box about a file on no drive advises,
    // is there the next time a selector is shown, and when its drive list is opened.
    void aDriveLinkedMeanwhileCanBePicked() {
        if (const auto why = cartivo::test::WhyNoDriveChangesWhileRunning())
            QSKIP(why->c_str());
        struct Case {
            const char* name;
            bool game;
            const char* file;
            // Points to the main window's getter for the path this selector fills, so that one
            // loop can check both selectors.
            std::string (MainWindow::*target)() const;
        };
        const Case cases[] = {
            {"cartridge selector", true, "SONIC.BIN", &MainWindow::ImagePath},
            {"emulator selector", false, "GENEM.EXE", &MainWindow::EmulatorPath},
        };
        for (const Case& c : cases) {
            // A new rig for each case, so that G: and H: are not yet linked when the second
            // selector is tried.
            Rig rig;
            FileSelector& s = c.game ? rig.Game() : rig.Exe();
            auto* drives = Rig::In<QComboBox>(s, "drive1");
            QCOMPARE(Rig::DriveLetters(drives), QStringList({"c:", "d:", "e:", "z:"}));
            Rig::Cancel(s);

            const fs::path roms = rig.prefix.path() / "roms";
            WriteFile(roms / "GAMES" / c.file, "x");
            rig.prefix.AddDrive('G', roms);
            // The call inside the check does the work: it shows the hidden selector again, which
            // reads the drives anew. The comparison makes sure that s and drives still belong to
            // the selector on the screen.
            QVERIFY(c.game ? &rig.Game() == &s : &rig.Exe() == &s);
            QVERIFY2(Rig::DriveLetters(drives).contains("g:"), c.name);
            QVERIFY(drives->currentText().startsWith("c:"));  // the drive shown stays

            // The entry is looked up by its letter, since a newly linked drive may shift the
            // places of the others.
            drives->setCurrentIndex(drives->findText("g:", Qt::MatchStartsWith));
            QCOMPARE(Rig::In<DirectoryList>(s, "Dir1")->Path(), std::string("G:\\"));
            Rig::ClickEntry(Rig::In<QListWidget>(s, "Dir1"), "GAMES", true);
            Rig::ClickEntry(Rig::In<QListWidget>(s, "File1"), c.file, true);
            QVERIFY(!s.isVisible());
            QCOMPARE((rig.window.*c.target)(), "G:\\GAMES\\" + std::string(c.file));

            // While the selector is up, opening its drive list reads the drives.
            QVERIFY(c.game ? &rig.Game() == &s : &rig.Exe() == &s);
            rig.prefix.AddDrive('H');
            // A selector that stays up does not notice a new drive by itself; H: turns up only
            // when the list is opened.
            QVERIFY(!Rig::DriveLetters(drives).contains("h:"));
            drives->showPopup();
            QVERIFY2(Rig::DriveLetters(drives).contains("h:"), c.name);
            QVERIFY(drives->currentText().startsWith("g:"));
            drives->hidePopup();
            // Reading the drives again must not move the directory list: it stays in GAMES and
            // does not go back to the root of G:.
            QCOMPARE(Rig::In<DirectoryList>(s, "Dir1")->Path(), std::string("G:\\GAMES"));
            QVERIFY(rig.boxes.shown.empty());
        }
    }

    void aFolderAndFilesMadeWhileHiddenAreShownAgain() {
        Rig rig;
        rig.host->ChangeDirectory("C:\\SEGA");
        FileSelector& s = rig.Game();
        auto* dir = Rig::In<QListWidget>(s, "Dir1");
        QCOMPARE(Rig::Entries(dir), QStringList({"C:\\", "SEGA", "ROMS"}));
        Rig::Cancel(s);
        // Both are made while the selector is hidden, so only a new reading at the next showing
        // can find them.
        fs::create_directories(rig.prefix.driveC() / "SEGA" / "NEW");
        WriteFile(rig.prefix.driveC() / "SEGA" / "LATE.BIN", "x");
        rig.Game();
        QCOMPARE(Rig::In<DirectoryList>(s, "Dir1")->Path(), std::string("C:\\SEGA"));
        QCOMPARE(Rig::Entries(dir), QStringList({"C:\\", "SEGA", "NEW", "ROMS"}));
        // The current entry is still the folder shown, although a new sub-folder has been listed
        // after it.
        QCOMPARE(dir->currentItem()->text(), QString("SEGA"));
        QCOMPARE(Rig::Entries(Rig::In<QListWidget>(s, "File1")), QStringList({"LATE.BIN"}));
        QVERIFY(rig.boxes.shown.empty());
    }

    // Where the directory shown went away meanwhile, the lists show the nearest directory
    // that is still there, or drive C: when the drive itself is gone; no box is shown.
    void aDirectoryGoneMeanwhileGivesWayWithoutABox() {
        struct Case {
            const char* name;
            // The directory the lists are brought to before it is taken away; its first two
            // characters also choose the drive.
            const char* shown;
            // Takes the directory away while the selector is hidden. It is given the rig because
            // each case builds its own.
            std::function<void(Rig&)> take;
            const char* drive;
            const char* after;
            // Defaults to false so that only the cases that take a whole drive need to name it;
            // those are passed over where drives cannot change while the program runs.
            bool takesADrive = false;
        };
        const Case cases[] = {
            {"its folder removed", "C:\\SEGA\\ROMS",
             [](Rig& r) { Rig::RemoveAll(r.prefix.driveC() / "SEGA" / "ROMS"); }, "c:", "C:\\SEGA"},
            {"the folder above removed too", "C:\\SEGA\\ROMS",
             [](Rig& r) { Rig::RemoveAll(r.prefix.driveC() / "SEGA"); }, "c:", "C:\\"},
            {"a file in the folder's place", "C:\\SEGA\\ROMS",
             [](Rig& r) {
                 Rig::RemoveAll(r.prefix.driveC() / "SEGA" / "ROMS");
                 // The path still exists but is no longer a folder, so a check for mere existence
                 // would keep ROMS. The lists have to go up to C:\SEGA.
                 WriteFile(r.prefix.driveC() / "SEGA" / "ROMS", "x");
             },
             "c:", "C:\\SEGA"},
            {"the drive's link removed", "D:\\SUB",
             [](Rig& r) { fs::remove(r.prefix.path() / "dosdevices" / "d:"); }, "c:", "C:\\", true},
            {"the drive's folder unplugged", "D:\\SUB", [](Rig& r) { fs::remove_all(r.d); },
             "c:", "C:\\", true},
        };
        // Asked once for the whole table: a platform that cannot do this still runs the cases that
        // only change folders.
        const std::optional<std::string> noDriveTaken =
            cartivo::test::WhyNoDriveChangesWhileRunning();
        for (const Case& c : cases) {
            if (c.takesADrive && noDriveTaken)
                continue;
            Rig rig;
            fs::create_directories(rig.d / "SUB");
            FileSelector& s = rig.Game();
            auto* drives = Rig::In<QComboBox>(s, "drive1");
            // "D:\SUB" is cut to "D:" and lowered to "d:" to match how the list writes its drives.
            // The drive is chosen before SetPath, so that the drive list and the directory list
            // agree.
            drives->setCurrentIndex(
                drives->findText(QString(c.shown).left(2).toLower(), Qt::MatchStartsWith));
            Rig::In<DirectoryList>(s, "Dir1")->SetPath(c.shown);
            QCOMPARE(Rig::In<FileList>(s, "File1")->Path(), std::string(c.shown));
            // Names a file that does not exist, so the check below shows that text1 is left as it
            // was even when the lists have to move.
            Rig::In<QLineEdit>(s, "text1")->setText("C:\\KEPT.BIN");
            Rig::Cancel(s);
            c.take(rig);
            rig.Game();
            QVERIFY2(drives->currentText().startsWith(c.drive), c.name);
            QCOMPARE(Rig::In<DirectoryList>(s, "Dir1")->Path(), std::string(c.after));
            QCOMPARE(Rig::In<FileList>(s, "File1")->Path(), std::string(c.after));
            QCOMPARE(Rig::In<QLineEdit>(s, "text1")->text(), QString("C:\\KEPT.BIN"));
            QVERIFY2(rig.boxes.shown.empty(), c.name);
        }
        // Comes after the loop so that the remaining cases have run by the time the test is
        // reported as skipped.
        if (noDriveTaken)
            QSKIP(("the cases that take a drive: " + *noDriveTaken).c_str());
    }

    void theChosenFileStaysChosenWhileItIsThere() {
        Rig rig;
        rig.host->ChangeDirectory("C:\\SEGA\\ROMS");
        FileSelector& s = rig.Game();
        auto* files = Rig::In<FileList>(s, "File1");
        Rig::ClickEntry(files, "pack.zip");
        Rig::Cancel(s);
        // AAA.BIN sorts first and moves pack.zip from row 2 to row 3, so a choice kept by row
        // would now fall on locked.md. It has to be kept by name.
        WriteFile(rig.prefix.driveC() / "SEGA" / "ROMS" / "AAA.BIN", "x");
        rig.Game();
        QCOMPARE(Rig::Entries(files),
                 QStringList({"AAA.BIN", "GAME.BIN", "locked.md", "pack.zip", "sonic.smd"}));
        QCOMPARE(files->FileName(), std::string("pack.zip"));
        QCOMPARE(files->currentItem()->text(), QString("pack.zip"));
        QCOMPARE(files->selectedItems().size(), 1);

        // A click in the list after the showing picks as before.
        Rig::ClickEntry(files, "GAME.BIN");
        QCOMPARE(Rig::In<QLineEdit>(s, "text1")->text(), QString("C:\\SEGA\\ROMS\\GAME.BIN"));
        Rig::Cancel(s);
        fs::remove(rig.prefix.driveC() / "SEGA" / "ROMS" / "GAME.BIN");
        rig.Game();
        QCOMPARE(files->FileName(), std::string());  // gone: nothing is chosen in the list
        QVERIFY(files->selectedItems().isEmpty());
        // The list drops its choice, but text1 still holds the path, and each later showing copies
        // text1 to the main window.
        QCOMPARE(rig.window.ImagePath(), std::string("C:\\SEGA\\ROMS\\GAME.BIN"));  // as typed
        QVERIFY(rig.boxes.shown.empty());
    }

    void cancelOkAndSelectHandOverAsDesigned() {
        Rig rig;
        auto* mainText1 = rig.window.findChild<QLineEdit*>("Text1");
        // Gives the first showing something to overwrite; otherwise the empty text checked below
        // would prove nothing.
        mainText1->setText("C:\\TYPED.ZIP");
        FileSelector& s = rig.Game();
        QCOMPARE(mainText1->text(), QString());  // the first showing copies the empty text1
        QVERIFY(!rig.window.findChild<QCheckBox*>("Check1")->isChecked());

        Rig::ClickEntry(Rig::In<QListWidget>(s, "File1"), "GAME.BIN");
        QTest::mouseClick(Rig::In<QPushButton>(s, "Command2"), Qt::LeftButton);
        QVERIFY(!s.isVisible());
        // The click filled the selector's text1, but Cancel hands nothing over, so the main window
        // still has the empty text from the first showing.
        QCOMPARE(mainText1->text(), QString());
        mainText1->setText("C:\\OTHER.BIN");
        rig.window.findChild<QPushButton*>("Command4")->click();
        QVERIFY(s.isVisible());
        QCOMPARE(mainText1->text(), QString("C:\\GAME.BIN"));  // later showings copy the last path

        Rig::In<QLineEdit>(s, "text1")->clear();
        QTest::mouseClick(Rig::In<QPushButton>(s, "COmmand1"), Qt::LeftButton);
        QCOMPARE(mainText1->text(), QString());  // Ok hands over an empty text too

        rig.window.ShowEmulatorSelector();
        FileSelector& exe = *rig.window.exeFileSelector();
        const std::string before = rig.window.EmulatorPath();
        // The emulator selector's text1 is still empty here, as nothing has been picked or typed
        // in it.
        QTest::mouseClick(Rig::In<QPushButton>(exe, "COmmand1"), Qt::LeftButton);
        QVERIFY(!exe.isVisible());
        QCOMPARE(rig.window.EmulatorPath(), before);  // Select hands over no empty text

        rig.window.ShowEmulatorSelector();
        // Drive X: does not exist in this prefix: Select hands over what was typed without asking
        // whether the file is there.
        QTest::keyClicks(Rig::In<QLineEdit>(exe, "text1"), "X:\\NO SUCH\\GENEM.EXE");
        QTest::mouseClick(Rig::In<QPushButton>(exe, "COmmand1"), Qt::LeftButton);
        QCOMPARE(rig.window.EmulatorPath(), std::string("X:\\NO SUCH\\GENEM.EXE"));
    }

    void showingAVisibleSelectorChangesNothing() {
        Rig rig;
        FileSelector& s = rig.Game();
        Rig::ClickEntry(Rig::In<QListWidget>(s, "Dir1"), "SEGA", true);
        // The folder, the text and the position are all changed first, so that a second showing
        // which set any of them back would be caught.
        Rig::In<QLineEdit>(s, "text1")->setText("C:\\KEEP.BIN");
        s.move(300, 300);
        // Command4 shows the cartridge selector, which is already up.
        rig.window.findChild<QPushButton*>("Command4")->click();
        QCOMPARE(rig.window.gameFileSelector(), &s);
        QCOMPARE(Rig::In<DirectoryList>(s, "Dir1")->Path(), std::string("C:\\SEGA"));
        QCOMPARE(Rig::In<QLineEdit>(s, "text1")->text(), QString("C:\\KEEP.BIN"));
        QCOMPARE(s.pos(), QPoint(300, 300));
        s.close();
        QVERIFY2(!s.isVisible(), "the desktop's close hides a selector, as its Cancel does");
    }

    void runWithNoEmulatorPathOpensTheEmulatorSelector() {
        Rig rig;
        // With the emulator's path empty, Run opens its selector and shows no box.
        rig.window.findChild<QLineEdit*>("Text4")->clear();
        rig.window.findChild<QPushButton*>("Run")->click();
        QVERIFY(rig.window.exeFileSelector());
        QVERIFY(rig.window.exeFileSelector()->isVisible());
        QVERIFY(rig.boxes.shown.empty());
        // Command3 is pressed while the emulator selector is already up, which must not hide it.
        rig.window.findChild<QPushButton*>("Command3")->click();
        QVERIFY(rig.window.exeFileSelector()->isVisible());
    }

    void theAboutBoxShowsHidesAndComesBackWhereLeft() {
        Rig rig;
        rig.window.findChild<QPushButton*>("Command2")->click();
        AboutBox* about = rig.window.aboutBox();
        QVERIFY(about && about->isVisible());
        QCOMPARE(about->windowTitle(), QString("About..."));
        QCOMPARE(about->size(), QSize(273, 196));
        QCOMPARE(about->pos(), QPoint(174, 213));
        QCOMPARE(about->windowType(), Qt::Window);  // it keeps its task-bar button
        QVERIFY(!about->parentWidget());
        QVERIFY(!(about->windowFlags() & Qt::WindowCloseButtonHint));
        auto* title = about->findChild<QLabel*>("Label2");
        QCOMPARE(title->text(), QString("Sega Genesis Cartivo for Windows 95"));
        QVERIFY(title->font().bold() && title->font().italic());
        QCOMPARE(title->font().pointSizeF(), 14.25);
        QCOMPARE(about->findChild<QGroupBox*>("Frame1")->title(), QString("Updates :"));
        QCOMPARE(about->findChild<QPushButton*>("Command1")->text(), QString("Ok..."));

        // Moved away from its starting place, so that both a second showing while it is up and one
        // after Ok would betray a box put back at 174, 213.
        about->move(40, 50);
        rig.window.findChild<QPushButton*>("Command2")->click();
        QCOMPARE(rig.window.aboutBox(), about);
        QCOMPARE(about->pos(), QPoint(40, 50));
        QTest::mouseClick(about->findChild<QPushButton*>("Command1"), Qt::LeftButton);
        QVERIFY(!about->isVisible());
        rig.window.findChild<QPushButton*>("Command2")->click();
        QVERIFY(about->isVisible());
        QCOMPARE(about->pos(), QPoint(40, 50));
        // The about box has no parent, so Qt does not hide it along with the main window; ending
        // the program has to do so.
        rig.window.EndProgram();
        QVERIFY(!about->isVisible());
    }
};

// Supplies a main that creates the QApplication, which initTestCase needs through qApp, and then
// runs the private slots in the order they are declared.
QTEST_MAIN(FileSelectorTest)
#include "file_selector_test.moc"
