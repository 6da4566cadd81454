// SPDX-License-Identifier: GPL-3.0-or-later
// What a Windows 95 user notices in the windows' behaviour: texts shown from their start,
// windows brought back from minimized, a combo box that keeps what was typed, a wheel that
// only moves the control with the focus, and sizes that nothing changes.
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QSpontaneKeyEvent>
#include <QWheelEvent>
#include <QWindow>
#include <QtTest>
#include <filesystem>
#include <functional>
#include <memory>

#include "tests/support/temp_prefix.h"
#include "tests/support/test_fonts.h"
#include "tests/ui/window_rig.h"
#include "ui/about_box.h"
#include "ui/file_list.h"
#include "ui/file_selector.h"
#include "ui/main_window.h"
#include "ui/period_look.h"

namespace fs = std::filesystem;
using cartivo::test::WriteFile;

namespace {

// The long paths are wider than the text boxes that show them, which ExpectShownFromStart demands
// before it checks anything else.
const std::string kLongEmulator = "C:\\EMULATORS\\SEGA\\GENESIS\\GENEM017\\RELEASE\\genem.exe";
// The DOS form of the folder that Rig fills below driveC(). Tests append the file name to it to
// get the path they expect in the window.
const std::string kLongFolder = "C:\\CARTRIDGES\\SEGA\\MEGADRIVE\\EUROPEAN\\RELEASES";

// The settings are lines told apart by their place alone: the heading, then the emulator, then the
// language, then fixed numbers. Lines end in CR LF, so a line added or left out here would shift
// the ones after it.
std::string Settings(const std::string& emulator, const std::string& language) {
    return "[Genesis Cartivo for Windows 95 V1.3] by R.DORVANE\r\n" + emulator + "\r\n" + language +
           "\r\n2\r\n0\r\n0\r\n 1890\r\n 1245\r\n0\r\n0\r\n0\r\n";
}

// A loaded main window, shown and active.
struct Rig : cartivo::test::WindowRig {
    // The image file is written before the window loads its settings. Of the emulator's path only
    // the top folder is made, so the stored emulator names a file that does not exist on the
    // test's drive.
    explicit Rig(const std::string& language = "2 - Japanese text in game") {
        fs::create_directories(prefix.driveC() / "EMULATORS");
        WriteFile(prefix.driveC() / "CARTRIDGES" / "SEGA" / "MEGADRIVE" / "EUROPEAN" / "RELEASES" /
                      "SONICTHEHEDGEHOG.BIN",
                  "x");
        loaded = LoadWith(Settings(kLongEmulator, language));
        active = ShowActive();
    }

    // The caret and the shown text belong to the line edit inside the combo box, so the checks
    // need that one and not the combo box itself.
    QLineEdit* LanguageBox() { return Find<QComboBox>("Combo1")->lineEdit(); }

    // Both results are kept for the test to check, because a failed QVERIFY returns only from the
    // function it stands in: inside the constructor it would not stop the test.
    bool loaded = false;
    bool active = false;
};

// A text box shows its text from the start when the caret is there and the first character
// is drawn at the box's left.
void ExpectShownFromStart(QLineEdit* box, const char* what) {
    // A text that fits is drawn from its start wherever the caret is, so it would prove nothing. A
    // failed check here returns from this helper only; the test is marked as failed, but its next
    // lines still run.
    QVERIFY2(box->fontMetrics().horizontalAdvance(box->text()) > box->width(),
             qPrintable(QString("%1 fits its box, so the test shows nothing").arg(what)));
    QVERIFY2(box->cursorPosition() == 0,
             qPrintable(QString("%1: the caret is at %2").arg(what).arg(box->cursorPosition())));
    // With the caret at 0, its rectangle marks where the first character is drawn. The 10 pixels
    // leave room for the frame and the margin.
    QVERIFY2(box->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x() < 10,
             qPrintable(QString("%1 is scrolled to its end").arg(what)));
}

// A wheel notch turned by the user over a control's right end (the combo box's arrow button),
// delivered as the window system delivers it: to the widget under the pointer, and marked as
// coming from outside the program.
void TurnWheelOver(QWidget* control) {
    QWidget* window = control->window();
    // A point 4 pixels in from the right edge at half the height: a control 100 wide and 20 high
    // is hit at (96, 10).
    const QPoint inWindow =
        control->mapTo(window, QPoint(control->width() - 4, control->height() / 2));
    // childAt gives the innermost widget at the point. If a child such as the combo box's line
    // edit lay there, the comparison would fail and no event would be sent.
    QWidget* under = window->childAt(inWindow);
    QCOMPARE(under, control);
    const QPointF local = under->mapFrom(window, inWindow);
    // Qt counts the wheel in eighths of a degree, so 120 is one notch of 15 degrees. The minus
    // sign turns it towards the user, which moves a combo box to its next entry and raises a
    // scroll bar's value.
    QWheelEvent wheel(local, QPointF(window->mapToGlobal(inWindow)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    QApplication::sendEvent(under, &wheel);
}

}  // namespace

class WindowDetailsTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once, before the first Rig is built. Fonts and look hold for the whole application, and
    // the text widths that ExpectShownFromStart measures depend on them.
    void initTestCase() {
        cartivo::test::AddPlatformFonts();
        cartivo::ui::ApplyPeriodLook(*qApp);
    }

    void storedTextsAreShownFromTheirStart() {
        Rig rig;
        QVERIFY(rig.loaded && rig.active);
        QCOMPARE(rig.window.Language(), std::string("2 - Japanese text in game"));
        ExpectShownFromStart(rig.LanguageBox(), "the stored language");
        ExpectShownFromStart(rig.Find<QLineEdit>("Text4"), "the stored emulator path");
    }

    void textsPutInByTheProgramAreShownFromTheirStart() {
        Rig rig;
        auto* combo = rig.Find<QComboBox>("Combo1");
        // Indexes count from 0, so index 2 is the entry whose text begins with 3. This changes the
        // entry from code; the drop-down list below does it by key.
        combo->setCurrentIndex(2);  // an entry chosen from the list
        QCOMPARE(rig.window.Language(), std::string("3 - European text in game"));
        ExpectShownFromStart(rig.LanguageBox(), "the chosen language");
        combo->setFocus();
        combo->showPopup();
        QAbstractItemView* list = combo->view();
        QTRY_VERIFY(list->isVisible());
        // This only marks the row; Return makes the choice. Row 1 differs from the entry set
        // above, so the language check can tell that the choice arrived.
        list->setCurrentIndex(combo->model()->index(1, 0));
        QTest::keyClick(list, Qt::Key_Return);
        QTRY_VERIFY(!list->isVisible());
        QCOMPARE(rig.window.Language(), std::string("2 - Japanese text in game"));
        ExpectShownFromStart(rig.LanguageBox(), "the language picked from the drop-down list");

        rig.window.ShowCartridgeSelector();
        cartivo::ui::FileSelector* selector = rig.window.gameFileSelector();
        auto* folders = selector->findChild<cartivo::ui::FileList*>("File1");
        folders->SetPath(kLongFolder);
        // Rig puts one file in this folder. The check also guards item(0), which would be null in
        // an empty list.
        QCOMPARE(folders->count(), 1);
        const QRect entry = folders->visualItemRect(folders->item(0));
        // visualItemRect gives viewport coordinates, so the click goes to the viewport and not to
        // the list itself.
        QTest::mouseClick(folders->viewport(), Qt::LeftButton, {}, entry.center());
        ExpectShownFromStart(selector->findChild<QLineEdit*>("text1"), "the selector's path");
        // findChild compares names by case, so the odd spelling must match the button's object
        // name; otherwise it returns null. The button carries the path from the selector to the
        // main window.
        QTest::mouseClick(selector->findChild<QPushButton*>("COmmand1"), Qt::LeftButton);
        QCOMPARE(rig.window.ImagePath(), kLongFolder + "\\SONICTHEHEDGEHOG.BIN");
        ExpectShownFromStart(rig.Find<QLineEdit>("Text1"), "the chosen image path");

        // The added x makes the path differ from the stored one, so the box is given a text it did
        // not hold before.
        rig.window.SetEmulatorPath(kLongEmulator + "x");
        ExpectShownFromStart(rig.Find<QLineEdit>("Text4"), "the selected emulator path");
    }

    // A path dropped as text, as a terminal drags one, goes in as its file's DOS path.
    void aPathDroppedAsTextIsShownFromItsStart() {
        Rig rig;
        auto* text1 = rig.Find<QLineEdit>("Text1");
        QMimeData dropped;
        // The dropped text is the file's path on the host, below the test's prefix, while the
        // check further down expects the path that begins with C:.
        dropped.setText(
            QString::fromStdString((rig.prefix.driveC() / "CARTRIDGES" / "SEGA" / "MEGADRIVE" /
                                    "EUROPEAN" / "RELEASES" / "SONICTHEHEDGEHOG.BIN")
                                       .string()));
        const QPointF at = text1->rect().center();
        // The events go out in the order of a real drag: enter, move, drop. They hold only a
        // pointer to the dropped data, which must outlive them.
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &dropped, Qt::LeftButton, {});
        QApplication::sendEvent(text1, &enter);
        QDragMoveEvent move(at.toPoint(), Qt::CopyAction, &dropped, Qt::LeftButton, {});
        QApplication::sendEvent(text1, &move);
        QDropEvent drop(at, Qt::CopyAction, &dropped, Qt::LeftButton, {});
        QApplication::sendEvent(text1, &drop);
        QVERIFY(drop.isAccepted());
        // The waiting comparison runs the event loop, so a path put in after the drop event has
        // returned counts too.
        QTRY_COMPARE(rig.window.ImagePath(), kLongFolder + "\\SONICTHEHEDGEHOG.BIN");
        ExpectShownFromStart(text1, "the dropped path");
    }

    void typingKeepsTheCaretWhereTheUserTypes() {
        Rig rig;
        auto* text4 = rig.Find<QLineEdit>("Text4");
        text4->setFocus();
        // The stored text starts with the caret at 0, so End has to move it before the x is typed
        // at the end.
        QTest::keyClick(text4, Qt::Key_End);
        QTest::keyClicks(text4, "x");
        QCOMPARE(rig.window.EmulatorPath(), kLongEmulator + "x");
        QCOMPARE(text4->cursorPosition(), text4->text().size());
        QTest::keyClick(text4, Qt::Key_Home);
        // Home and Right put the caret at 1, between C and the colon. The y makes "Cy:" and leaves
        // the caret at 2; a box that jumped to its start after each change would give 0.
        QTest::keyClick(text4, Qt::Key_Right);
        QTest::keyClicks(text4, "y");
        QCOMPARE(text4->cursorPosition(), 2);
        QCOMPARE(text4->text().left(3), QString("Cy:"));
    }

    // Each typed text begins a list entry, apart from case in the last row, so a box that
    // completed it would end with a longer or differently written text. The key travels as an int
    // and is turned back into a Qt::Key by the test.
    void theComboBoxKeepsExactlyWhatWasTyped_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("leaveWith");
        QTest::newRow("a number, Tab") << "3" << int(Qt::Key_Tab);
        QTest::newRow("an entry's start, Tab") << "1 - USA" << int(Qt::Key_Tab);
        QTest::newRow("a number, Enter") << "2" << int(Qt::Key_Return);
        QTest::newRow("lower case of an entry's start") << "3 - e" << int(Qt::Key_Tab);
    }

    void theComboBoxKeepsExactlyWhatWasTyped() {
        QFETCH(QString, typed);
        QFETCH(int, leaveWith);
        Rig rig;
        auto* combo = rig.Find<QComboBox>("Combo1");
        combo->setFocus();
        // Typing replaces the selected text; without this the stored language would stay beside
        // the typed one.
        combo->lineEdit()->selectAll();
        QTest::keyClicks(combo, typed);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(leaveWith));
        QCOMPARE(QString::fromStdString(rig.window.Language()), typed);
    }

    void theWheelMovesOnlyTheControlWithTheFocus_data() {
        QTest::addColumn<QString>("control");
        QTest::newRow("Combo1") << "Combo1";
        QTest::newRow("the frames scroll bar") << "Frame";
    }

    void theWheelMovesOnlyTheControlWithTheFocus() {
        QFETCH(QString, control);
        Rig rig;
        QVERIFY(rig.active);
        auto* combo = rig.Find<QComboBox>("Combo1");
        auto* frames = rig.Find<QScrollBar>("Frame");
        // Known starting values with room to move: a notch towards the user can go from entry 0 to
        // entry 1, and the frames start at 10.
        combo->setCurrentIndex(0);
        frames->setValue(10);
        auto* text1 = rig.Find<QLineEdit>("Text1");
        text1->setFocus();
        QWidget* turned = rig.Find<QWidget>(qPrintable(control));
        // Reads whichever control this row turns, so one comparison serves the combo box and the
        // scroll bar.
        const auto value = [&] {
            return turned == combo ? combo->currentIndex() : frames->value();
        };
        const int before = value();
        TurnWheelOver(turned);
        // The turned control must neither move nor take the focus. Both values are checked, so a
        // notch passed on to the other control would show as well.
        QCOMPARE(QApplication::focusWidget(), text1);
        QCOMPARE(rig.window.Language(), std::string("1 - USA text in game"));
        QCOMPARE(rig.window.Frames(), 10);

        // With the focus the wheel moves it.
        turned->setFocus();
        // The same notch now has to change the value. The earlier one changed nothing, so the
        // value read before it still serves for comparison.
        TurnWheelOver(turned);
        QVERIFY(value() != before);
    }

    void aFixedSizeIsPutBackWhenAWindowManagerChangesIt() {
        Rig rig;
        rig.window.ShowCartridgeSelector();
        rig.window.ShowAboutBox();
        // The selector and the about box are shown first, so that their pointers and native
        // windows are there for the loop.
        QWidget* windows[] = {&rig.window, rig.window.gameFileSelector(), rig.window.aboutBox()};
        for (QWidget* window : windows) {
            const QSize fixed = window->size();
            // windowHandle() is null until the native window exists, so the resize has to wait for
            // the window to be on screen.
            QVERIFY(QTest::qWaitForWindowExposed(window));
            // As a window manager that grants another program's resize request.
            window->windowHandle()->resize(600, 500);
            // The resize goes to the native window, below the widget. The fixed size comes back
            // through the event loop, hence the wait, and then window and widget must agree.
            QTRY_COMPARE(window->windowHandle()->size(), fixed);
            QCOMPARE(window->size(), fixed);
        }
    }

    void aWindowManagerThatInsistsIsNotArguedWithForever() {
        Rig rig;
        QVERIFY(QTest::qWaitForWindowExposed(&rig.window));
        QWindow* handle = rig.window.windowHandle();
        // Each putting back is answered with the window manager's own size again.
        for (int answer = 0; answer < 10; ++answer) {
            handle->resize(600, 500);
            // The first round delivers the resize; the second handles what that posted in turn,
            // before the next answer comes.
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
        }
        // After ten answers the window manager's size has to stand: a window that still put its
        // own size back would not be left at 600 by 500.
        QCOMPARE(handle->size(), QSize(600, 500));
    }

    void aMinimizedWindowComesBackWhenShownAgain() {
        Rig rig;
        struct Case {
            const char* button;
            // A function rather than a pointer, because the window is asked for after the click
            // and may not exist when the table is built.
            std::function<QWidget*()> window;
        };
        const Case cases[] = {
            {"Command4", [&] { return rig.window.gameFileSelector(); }},
            {"Command3", [&] { return rig.window.exeFileSelector(); }},
            {"Command2", [&] { return rig.window.aboutBox(); }},
        };
        for (const Case& c : cases) {
            QTest::mouseClick(rig.Find<QPushButton>(c.button), Qt::LeftButton);
            QWidget* window = c.window();
            QVERIFY(QTest::qWaitForWindowExposed(window));
            window->setWindowState(Qt::WindowMinimized);
            QTRY_VERIFY(window->isMinimized());
            // The same button is pressed a second time while its window is minimized, and that
            // press has to bring the window back.
            QTest::mouseClick(rig.Find<QPushButton>(c.button), Qt::LeftButton);
            QVERIFY2(!window->isMinimized(), c.button);
            QVERIFY(window->isVisible());
            // The window's state is checked at once, but activation is reported by the window
            // system later, so this check waits.
            QTRY_COMPARE(QApplication::activeWindow(), window);
        }
    }
};

// Makes the application object that qApp names in initTestCase, then runs the private slots as
// tests.
QTEST_MAIN(WindowDetailsTest)
#include "window_details_test.moc"
