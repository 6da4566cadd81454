// SPDX-License-Identifier: GPL-3.0-or-later
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDialog>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyleOptionSlider>
#include <QtTest>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/temp_prefix.h"
#include "tests/support/window_stage.h"
#include "tests/ui/window_rig.h"
#include "ui/about_box.h"
#include "ui/file_selector.h"
#include "ui/main_window.h"
#include "ui/period_look.h"

namespace fs = std::filesystem;
using cartivo::test::ReadFile;
using cartivo::test::RecordedArguments;
using cartivo::test::StageFailingDosBox;
using cartivo::test::WriteFile;

namespace {

// The eleven lines of a settings file, CR LF after each. In order: a heading, the emulator's path,
// the language, the frame number, Check2, Check4, the window's top and left in twips, then Check1,
// Check3 and Check5. Tests replace parts of it by searching for their exact text, so a changed
// value here must be changed in those searches too.
const char* const kSettings =
    "[Genesis Cartivo for Windows 95 V1.3] by R.DORVANE\r\nC:\\EMU\\genem.exe\r\n"
    "1 - USA text in game\r\n%FRAMES%\r\n0\r\n0\r\n 1890\r\n 1245\r\n0\r\n0\r\n0\r\n";

// The placeholder is eight characters long and stands once in the text. What replaces it goes in
// as written, so a test can store "2.5" as easily as "10".
std::string SettingsWithFrames(const std::string& frames) {
    std::string text = kSettings;
    text.replace(text.find("%FRAMES%"), 8, frames);
    return text;
}

// The window's objects that hold a timer, QTimer or their own: none wakes an idle window.
QStringList ObjectsWithTimers(QObject& window) {
    // findChildren goes down through the whole tree but leaves out the object it starts from,
    // hence the window is added by hand.
    QList<QObject*> objects = window.findChildren<QObject*>();
    objects.prepend(&window);
    QStringList holding;
    for (QObject* object : objects) {
        // The dispatcher is asked rather than the objects, since it knows the timers begun with
        // startTimer as well as those inside a QTimer, which is itself a child object here. It
        // answers for the calling thread, so this must run on the window's.
        if (!QAbstractEventDispatcher::instance()->registeredTimers(object).isEmpty())
            holding << QString(object->metaObject()->className()) + " " + object->objectName();
    }
    // Class and object names are returned instead of a count, so that a failed comparison with an
    // empty list prints which object still holds a timer.
    return holding;
}

// The window's rig with an emulator that writes down the arguments it was started with.
struct Rig : cartivo::test::WindowRig {
    // The recorder stands where kSettings says the emulator is, C:\EMU\genem.exe, so loading those
    // settings is enough for Run to find it. The folder has to exist before the file is put there;
    // RecordedArguments later reads from the same folder.
    Rig() {
        fs::create_directories(prefix.driveC() / "EMU");
        cartivo::test::StageArgumentRecorder(prefix.driveC() / "EMU" / "genem.exe");
    }
};

// One control as it should stand in the window. Its place is counted from its direct parent's
// corner, not from the window's, so moving a control to another container changes left and top as
// well. A null caption is not compared, while an empty one demands that the control show no text.
struct Expected {
    const char* name;
    const char* parent;
    int left, top, width, height;  // twips
    const char* caption;
};

// The window's layout in twips, container by container.
const Expected kLayout[] = {
    {"Frame3", "Cartivo", 0, 1200, 2295, 615, "Language"},
    {"Combo1", "Cartivo", 90, 1440, 2055, 330, nullptr},
    {"Frame4", "Cartivo", 0, 1800, 2295, 615, nullptr},
    {"Frame", "Frame4", 105, 240, 2055, 255, nullptr},
    {"Frame2", "Cartivo", 0, 2400, 2295, 615, "Z80 Emulation"},
    {"Check4", "Frame2", 240, 240, 255, 255, ""},
    {"Label4", "Frame2", 480, 240, 615, 255, "Z80 on"},
    {"Check3", "Frame2", 1200, 240, 255, 255, ""},
    {"Label3", "Frame2", 1560, 240, 735, 255, "Fake Z80"},
    {"Frame7", "Cartivo", 0, 3000, 2295, 615, "Sound setup"},
    {"Check2", "Frame7", 240, 240, 255, 255, ""},
    {"Label2", "Frame7", 480, 240, 855, 255, "No sound"},
    {"Frame1", "Cartivo", 2400, 1200, 3855, 615, "Cartridge Slot :"},
    {"Text1", "Frame1", 120, 240, 3255, 315, ""},
    {"Command4", "Frame1", 3480, 240, 255, 255, "..."},
    {"Frame6", "Cartivo", 2400, 1800, 1335, 615, "ZIP Support"},
    {"Check1", "Frame6", 120, 240, 255, 255, ""},
    {"Label1", "Frame6", 480, 240, 735, 255, "Enable"},
    {"Frame8", "Cartivo", 3840, 1800, 2415, 615, "Joypad"},
    {"Check5", "Frame8", 120, 240, 255, 255, ""},
    {"Label5", "Frame8", 480, 240, 735, 255, "Enable"},
    {"Frame5", "Cartivo", 2400, 2400, 3855, 615, "Genem location and selector"},
    {"Text4", "Cartivo", 2490, 2640, 3255, 315, "c:\\sega\\genem\\genem.exe"},
    {"Command3", "Cartivo", 5850, 2640, 255, 255, "..."},
    {"Line1", "Cartivo", 2400, 3120, 3840 + 15, 15, nullptr},
    {"Command1", "Cartivo", 2400, 3240, 1215, 405, "Genem keys"},
    {"Run", "Cartivo", 3720, 3240, 975, 405, "Run"},
    {"Quit", "Cartivo", 4800, 3240, 975, 405, "Quit"},
    {"Command2", "Cartivo", 5880, 3240, 330, 405, "?"},
    {"Picture1", "Cartivo", -15, 0, 6285, 1110, nullptr},
};

// Check boxes and push buttons share the QAbstractButton branch. A type not listed, such as the
// combo box, gives an empty string, so its row in kLayout keeps a null caption to stay out of the
// comparison.
QString CaptionOf(QWidget* widget) {
    if (auto* frame = qobject_cast<QGroupBox*>(widget))
        return frame->title();
    if (auto* label = qobject_cast<QLabel*>(widget))
        return label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        return button->text();
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
        return edit->text();
    return {};
}

}  // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for its
// namesake. Tests that need a window build their own Rig, so ticks, texts, files and recorded
// message boxes don't pass from one to the next. Without a call to Load or LoadWith, a rig's
// window is still in its design state.
class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the other slots. The look is set on the application, not on a window, so it
    // has to be in place before the first Rig creates its widgets.
    void initTestCase() { cartivo::ui::ApplyPeriodLook(*qApp); }

    void windowLooksAsDesigned() {
        Rig rig;
        QCOMPARE(rig.window.windowTitle(), QString("Sega Genesis Cartivo 1.3 for Genem 0.17 DOS"));
        QCOMPARE(rig.window.size(), QSize(417, 247));
        // Equal limits are what keep the user from resizing the window; the size alone would not
        // show that.
        QCOMPARE(rig.window.minimumSize(), rig.window.maximumSize());
        QVERIFY(!(rig.window.windowFlags() & Qt::WindowCloseButtonHint));
        QVERIFY(!(rig.window.windowFlags() & Qt::WindowMinMaxButtonsHint));
        QVERIFY(!(rig.window.windowFlags() & Qt::WindowSystemMenuHint));
        QCOMPARE(rig.window.palette().color(QPalette::Window), QColor(192, 192, 255));
        // An exact comparison works here because 8.25 has an exact binary form.
        QCOMPARE(rig.window.font().pointSizeF(), 8.25);
        // The design place is 1245 twips from the left and 1890 from the top: at 15 twips to a
        // pixel, 83 and 126.
        QCOMPARE(rig.window.pos(), QPoint(83, 126));
        QVERIFY(!rig.window.windowIcon().isNull());

        for (const Expected& e : kLayout) {
            auto* widget = rig.Find<QWidget>(e.name);
            QVERIFY2(widget, e.name);
            // The parent is checked first because the geometry only has meaning relative to it.
            // Text4 and Command3 lie inside Frame5's area, yet belong to the window itself and are
            // measured from there.
            QCOMPARE(widget->parentWidget()->objectName(), QString(e.parent));
            // Fifteen twips make a pixel, and the numbers in kLayout are multiples of 15, so the
            // integer division loses nothing: 2295 by 615 twips is 153 by 41 pixels. A new row
            // should keep to such multiples.
            QCOMPARE(widget->geometry(),
                     QRect(e.left / 15, e.top / 15, e.width / 15, e.height / 15));
            if (e.caption)
                QCOMPARE(CaptionOf(widget), QString(e.caption));
        }
        // The picture is four pixels smaller each way than its label, which is 419 by 74.
        QCOMPARE(rig.Find<QLabel>("Picture1")->pixmap().size(), QSize(415, 70));
        QVERIFY(rig.Find<QPushButton>("Run")->font().bold());
        QVERIFY(rig.Find<QPushButton>("Command2")->font().bold());
        QVERIFY(!rig.Find<QPushButton>("Quit")->font().bold());
        // The emulator selector's MS Sans Serif where the machine has it, else Arial's stand-in.
        QCOMPARE(rig.Find<QPushButton>("Command3")->font().family(),
                 cartivo::ui::PeriodFont("MS Sans Serif", 8.25).family());
        QCOMPARE(rig.Find<QPushButton>("Quit")->font().family(), cartivo::ui::ArialFont().family());
        // These two labels leave their ground unpainted, unlike Label4 and Label1 in the list
        // below.
        QVERIFY(!rig.Find<QLabel>("Label3")->autoFillBackground());
        QVERIFY(!rig.Find<QLabel>("Label5")->autoFillBackground());
        for (const char* coloured : {"Frame3", "Frame4", "Frame2", "Frame7", "Frame1", "Frame6",
                                     "Frame8", "Frame5", "Check1", "Check4", "Label4", "Label1"}) {
            QWidget* widget = rig.Find<QWidget>(coloured);
            QVERIFY2(widget->autoFillBackground(), coloured);
            QCOMPARE(widget->palette().color(QPalette::Window), QColor(192, 192, 255));
        }
        // alignment() holds the vertical flags too, so the horizontal one is masked out before
        // comparing.
        QCOMPARE(rig.Find<QLabel>("Label4")->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
        QCOMPARE(rig.Find<QLabel>("Label3")->alignment() & Qt::AlignLeft, Qt::AlignLeft);
        QVERIFY(rig.Find<QWidget>("Combo1")->geometry().top() >
                rig.Find<QWidget>("Frame3")->geometry().top());
    }

    // A period font the machine lacks is drawn from Arial's metric twin, never the desktop's
    // generic sans; one it has is kept. Named directly, the first paint searches no fonts.
    void aMissingPeriodFontIsDrawnFromArialsTwin() {
        const QStringList installed = QFontDatabase::families();
        // Font databases and callers may differ in the case of a family's name, so it is ignored
        // in the search.
        auto has = [&](const char* family) {
            return installed.contains(family, Qt::CaseInsensitive);
        };
        // Qt keeps its substitutes in lower case; families match whatever their case.
        const QString arial = cartivo::ui::ArialFont().family().toLower();
        // Arial itself, else its first metric twin in fontconfig's order, else fontconfig's pick.
        const char* const twins[] = {"Arimo", "Liberation Sans", "Albany", "Albany AMT"};
        // The search goes by the order of the list, not of the installed fonts: with both Albany
        // and Liberation Sans present, Liberation Sans is expected.
        const auto firstTwin = std::find_if(std::begin(twins), std::end(twins), has);
        if (has("Arial")) {
            QCOMPARE(arial, QString("arial"));
        } else if (firstTwin != std::end(twins)) {
            QCOMPARE(arial, QString(*firstTwin).toLower());
        } else {
            // With neither Arial nor a listed twin installed, the name stays Arial and the choice
            // of a real font is left to the font system.
            QCOMPARE(arial, QString("arial"));
        }
        QVERIFY2(has(arial.toUtf8().constData()) || arial == "arial", qPrintable(arial));
        // QFontInfo tells which family is really used for drawing. Comparing both sides through it
        // shows that the directly named font is the one a request for Arial would have ended at.
        QCOMPARE(QFontInfo(cartivo::ui::ArialFont()).family(), QFontInfo(QFont("Arial")).family());
        QCOMPARE(cartivo::ui::PeriodFont("MS Sans Serif", 8.25).family().toLower(),
                 has("MS Sans Serif") ? QString("ms sans serif") : arial);
        QCOMPARE(cartivo::ui::ArialFont(8.25, true).family().toLower(), arial);
    }

    // This is the window before any settings are loaded. The combo box shows its own name, which
    // is none of its three items, and the frame caption has no number yet although the bar already
    // stands at 2.
    void comboAndScrollBarStartAsDesigned() {
        Rig rig;
        auto* combo = rig.Find<QComboBox>("Combo1");
        QVERIFY(combo->isEditable());
        QCOMPARE(combo->count(), 3);
        QCOMPARE(combo->itemText(0), QString("1 - USA text in game"));
        QCOMPARE(combo->itemText(1), QString("2 - Japanese text in game"));
        QCOMPARE(combo->itemText(2), QString("3 - European text in game"));
        QCOMPARE(combo->currentText(), QString("Combo1"));
        // What is typed stays as typed: nothing is there to complete it from the list.
        QVERIFY(combo->findChildren<QCompleter*>().isEmpty());
        auto* frame = rig.Find<QScrollBar>("Frame");
        QCOMPARE(frame->minimum(), 1);
        QCOMPARE(frame->maximum(), 256);
        QCOMPARE(frame->value(), 2);
        QCOMPARE(rig.Find<QGroupBox>("Frame4")->title(), QString("Frames : "));
        QCOMPARE(rig.Find<QLineEdit>("Text1")->text(), QString());
    }

    // The rule looks at the last three letters whatever their case. So "zip" alone counts without
    // a dot, and a single blank after the ending is enough to defeat it.
    void zipRuleFollowsTheImagePath_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("ticked");
        QTest::newRow("upper") << "C:\\ROMS\\GAME.ZIP" << true;
        QTest::newRow("lower") << "c:\\roms\\game.zip" << true;
        QTest::newRow("mixed") << "x.Zip" << true;
        QTest::newRow("bare zip") << "zip" << true;
        QTest::newRow("bin") << "C:\\ROMS\\GAME.BIN" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("trailing blank") << "C:\\GAME.zip " << false;
    }

    void zipRuleFollowsTheImagePath() {
        QFETCH(QString, path);
        QFETCH(bool, ticked);
        Rig rig;
        auto* text1 = rig.Find<QLineEdit>("Text1");
        auto* check1 = rig.Find<QCheckBox>("Check1");
        // Starting from the opposite state means the expected one can't simply be left over from
        // the design.
        check1->setChecked(!ticked);
        // An edit box reports a change only when its text differs. It starts empty, so without
        // this step the row with the empty path would set nothing in motion. For rows that expect
        // no tick, this text already clears the box and the path must not set it again.
        text1->setText("something else");
        text1->setText(path);
        QCOMPARE(check1->isChecked(), ticked);
    }

    void zipRuleRunsAtEveryKeyAndOverridesAHandTick() {
        Rig rig;
        auto* text1 = rig.Find<QLineEdit>("Text1");
        auto* check1 = rig.Find<QCheckBox>("Check1");
        const QString typed = "C:\\G.ZIPX";
        // Typed one key at a time, the box is ticked only while the text reads C:\G.ZIP, after the
        // eighth key, and is cleared again by the final X.
        for (int i = 0; i < typed.size(); ++i) {
            QTest::keyClicks(text1, typed.mid(i, 1));
            QCOMPARE(check1->isChecked(), text1->text().endsWith("ZIP"));
        }
        // The text now ends in ZIPX, so this tick goes against the rule and stands only because no
        // text has changed since.
        QTest::mouseClick(check1, Qt::LeftButton);
        QVERIFY(check1->isChecked());
        QTest::keyClick(text1, Qt::Key_Backspace);
        QVERIFY(check1->isChecked());  // now ends in ZIP
        QTest::keyClicks(text1, ".BIN");
        QVERIFY(!check1->isChecked());
        QTest::mouseClick(check1, Qt::LeftButton);
        QVERIFY2(check1->isChecked(), "a hand tick stays until the text changes");
        // Any edit runs the rule again, and the text still doesn't end in zip, so the hand tick is
        // lost.
        QTest::keyClick(text1, Qt::Key_N);
        QVERIFY(!check1->isChecked());
    }

    void frameCaptionFollowsTheScrollBar() {
        Rig rig;
        auto* frame = rig.Find<QScrollBar>("Frame");
        auto* frame4 = rig.Find<QGroupBox>("Frame4");
        // The bar starts at 2 and reports only real changes, so 1 comes first: beginning with 2
        // would leave the caption without its number.
        for (int value : {1, 2, 256, 10}) {
            frame->setValue(value);
            QCOMPARE(frame4->title(), QString("Frames : %1").arg(value));
        }
        frame->setValue(10);
        // One step right gives 11, and the two steps left that follow end at 9.
        QTest::keyClick(frame, Qt::Key_Right);
        QCOMPARE(frame->value(), 11);
        QTest::keyClick(frame, Qt::Key_Left);
        QTest::keyClick(frame, Qt::Key_Left);
        QCOMPARE(frame4->title(), QString("Frames : 9"));

        // Holding the slider down imitates a drag. The caption must follow each position on the
        // way, not just the one where the slider is let go.
        frame->setSliderDown(true);
        for (int position : {40, 41, 120}) {
            frame->setSliderPosition(position);
            QCOMPARE(frame4->title(), QString("Frames : %1").arg(position));
        }
        frame->setSliderDown(false);

        rig.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&rig.window));
        // At 100 of 256 the thumb is well away from the right end, so the first click, 3 pixels
        // from the edge, meets the arrow and the second, 30 pixels from it, the free track.
        frame->setValue(100);
        QTest::mouseClick(frame, Qt::LeftButton, {},
                          QPoint(frame->width() - 3, frame->height() / 2));
        QCOMPARE(frame->value(), 101);
        QTest::mouseClick(frame, Qt::LeftButton, {},
                          QPoint(frame->width() - 30, frame->height() / 2));
        QCOMPARE(frame->value(), 102);  // a click in the track moves by 1 too
        rig.window.EndProgram();
    }

    // The page keys move by 1 like the arrows, and Up lowers the value while Down raises it. Home
    // and End go to the ends of the range, 1 and 256. The key travels as an int and is turned back
    // into Qt::Key in the test.
    void theFrameBarTakesThePeriodsKeys_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("value");  // from 10
        QTest::newRow("Left") << int(Qt::Key_Left) << 9;
        QTest::newRow("Up") << int(Qt::Key_Up) << 9;
        QTest::newRow("PageUp") << int(Qt::Key_PageUp) << 9;
        QTest::newRow("Right") << int(Qt::Key_Right) << 11;
        QTest::newRow("Down") << int(Qt::Key_Down) << 11;
        QTest::newRow("PageDown") << int(Qt::Key_PageDown) << 11;
        QTest::newRow("Home") << int(Qt::Key_Home) << 1;
        QTest::newRow("End") << int(Qt::Key_End) << 256;
    }

    void theFrameBarTakesThePeriodsKeys() {
        QFETCH(int, key);
        QFETCH(int, value);
        Rig rig;
        auto* frame = rig.Find<QScrollBar>("Frame");
        frame->setValue(10);
        QTest::keyClick(frame, Qt::Key(key));
        QCOMPARE(frame->value(), value);
        QCOMPARE(rig.Find<QGroupBox>("Frame4")->title(), QString("Frames : %1").arg(value));
    }

    void theFrameBarHasASquareThumb() {
        Rig rig;
        auto* frame = rig.Find<QScrollBar>("Frame");
        QStyleOptionSlider option;
        // The scroll bar's own way of filling this option is protected, so the test fills it from
        // the public properties. The range, both slider values and the steps are needed, as a
        // style may work out the thumb's place and length from them.
        option.initFrom(frame);
        option.orientation = Qt::Horizontal;
        option.minimum = frame->minimum();
        option.maximum = frame->maximum();
        option.sliderPosition = option.sliderValue = frame->value();
        option.singleStep = frame->singleStep();
        option.pageStep = frame->pageStep();
        option.subControls = QStyle::SC_All;
        const QRect thumb = frame->style()->subControlRect(QStyle::CC_ScrollBar, &option,
                                                           QStyle::SC_ScrollBarSlider, frame);
        // The bar is 255 twips high, so the thumb should be 17 by 17 pixels, whatever share of the
        // range a page covers.
        QCOMPARE(thumb.size(), QSize(frame->height(), frame->height()));
    }

    void enterPressesTheFocusedButtonOnly() {
        Rig rig;
        // The stored path leads to the argument recorder, so a Run pressed by mistake would have a
        // working emulator to start, which the check for recorded arguments looks for.
        QVERIFY(rig.LoadWith(SettingsWithFrames("2")));
        rig.window.show();
        // Keyboard focus is only given inside an active window, so setFocus below depends on this
        // and on the wait after it.
        QApplication::setActiveWindow(&rig.window);
        QVERIFY(QTest::qWaitForWindowActive(&rig.window));

        // No default button: Enter in a text box, the combo box or the scroll bar presses none.
        for (const char* name : {"Text4", "Text1", "Combo1", "Frame"}) {
            QWidget* control = rig.Find<QWidget>(name);
            control->setFocus();
            QTest::keyClick(control, Qt::Key_Return);
            QTest::keyClick(control, Qt::Key_Enter);
        }
        QVERIFY(rig.boxes.shown.empty());
        QVERIFY(!rig.window.aboutBox() && !rig.window.gameFileSelector());
        QVERIFY(!rig.window.exeFileSelector());
        QVERIFY(!RecordedArguments(rig.prefix.driveC() / "EMU"));

        auto* keys = rig.Find<QPushButton>("Command1");
        keys->setFocus();
        QTest::keyClick(keys, Qt::Key_Return);
        QTest::keyClick(keys, Qt::Key_Enter);  // the keypad's
        QTest::keyClick(keys, Qt::Key_Space);
        // One box for each of the three keys: Return, the keypad's Enter and Space.
        QCOMPARE(rig.boxes.shown.size(), size_t(3));

        auto* about = rig.Find<QPushButton>("Command2");
        about->setFocus();
        QTest::keyClick(about, Qt::Key_Return);
        QVERIFY(rig.window.aboutBox() && rig.window.aboutBox()->isVisible());
        // The About box has a Command1 of its own, so the button is looked up from that box and
        // not through the rig, whose window has a Command1 as well.
        auto* ok = rig.window.aboutBox()->findChild<QPushButton*>("Command1");
        QTest::keyClick(ok, Qt::Key_Return);
        // The box is hidden, not destroyed, when dismissed: it is still asked for its state here,
        // as the file selector is further down.
        QVERIFY(!rig.window.aboutBox()->isVisible());

        auto* picker = rig.Find<QPushButton>("Command4");
        picker->setFocus();
        QTest::keyClick(picker, Qt::Key_Enter);
        cartivo::ui::FileSelector* selector = rig.window.gameFileSelector();
        QVERIFY(selector && selector->isVisible());
        QTest::keyClick(selector->findChild<QPushButton*>("Command2"), Qt::Key_Return);
        QVERIFY(!selector->isVisible());
        rig.window.EndProgram();
    }

    // A QLineEdit holds 32767 characters unless told otherwise and cuts off the rest. The texts
    // here have more than 40000, so a field left at that limit would shorten the path and then
    // save it shortened.
    void textsLongerThanQtsDefaultLimitComeBackWhole() {
        Rig rig;
        const std::string emulator = "C:\\EMU\\" + std::string(40000, 'E') + "\\genem.exe";
        const std::string language = "1 - " + std::string(40000, 'L');
        std::string settings = SettingsWithFrames("2");
        // The counts 16 and 20 are the lengths of the texts searched for, here and in the next
        // line; a wrong count would eat into the line end or leave a remnant of the old text.
        settings.replace(settings.find("C:\\EMU\\genem.exe"), 16, emulator);
        settings.replace(settings.find("1 - USA text in game"), 20, language);
        QVERIFY(rig.LoadWith(settings));
        QCOMPARE(rig.window.EmulatorPath(), emulator);
        QCOMPARE(rig.window.Language(), language);

        const QString image = "C:\\ROMS\\" + QString(40000, 'I') + ".BIN";
        rig.window.SetImagePath(image.toStdString());
        auto* text1 = rig.Find<QLineEdit>("Text1");
        text1->setFocus();
        QTest::keyClick(text1, Qt::Key_End);
        QTest::keyClick(text1, Qt::Key_X);
        // The key is sent without Shift, so a small x arrives. That it arrives at all shows there
        // is still room for typing behind a text this long.
        QCOMPARE(rig.window.ImagePath(), (image + "x").toStdString());

        QTest::mouseClick(rig.Find<QPushButton>("Quit"), Qt::LeftButton);
        QCOMPARE(rig.ended, 1);
        // Quit writes the settings back byte for byte. The image path was changed meanwhile but
        // has no line in the file, so it doesn't disturb the comparison.
        QCOMPARE(ReadFile(rig.prefix.driveC() / "Cartivo.ini"), settings);
    }

    void thePaletteIsThePeriodsWhateverTheGroup() {
        const QPalette palette = QApplication::palette();
        struct Role {
            QPalette::ColorRole role;
            QColor colour;
        };
        const Role roles[] = {
            {QPalette::Window, QColor(192, 192, 255)},
            {QPalette::Base, QColor(255, 255, 255)},
            {QPalette::Text, QColor(0, 0, 0)},
            {QPalette::Button, QColor(192, 192, 192)},
            {QPalette::ButtonText, QColor(0, 0, 0)},
            {QPalette::Light, QColor(255, 255, 255)},
            {QPalette::Midlight, QColor(223, 223, 223)},
            {QPalette::Dark, QColor(128, 128, 128)},
            {QPalette::Shadow, QColor(0, 0, 0)},
            {QPalette::Highlight, QColor(0, 0, 128)},
            {QPalette::HighlightedText, QColor(255, 255, 255)},
        };
        for (const Role& r : roles) {
            // Active and Inactive must agree, or the window would change colour on losing the
            // focus. Disabled is checked apart, because its texts are grey.
            for (const auto group : {QPalette::Active, QPalette::Inactive}) {
                QCOMPARE(palette.color(group, r.role), r.colour);
            }
        }
        QCOMPARE(palette.color(QPalette::Disabled, QPalette::Text), QColor(128, 128, 128));
        QCOMPARE(palette.color(QPalette::Disabled, QPalette::ButtonText), QColor(128, 128, 128));
        QCOMPARE(palette.color(QPalette::Disabled, QPalette::Button), QColor(192, 192, 192));

        Rig rig;
        for (const char* name : {"Check1", "Check2", "Check3", "Check4", "Check5"}) {
            // The boxes take Window's colour as their ground, not the grey of Button, and so match
            // the frames around them.
            QCOMPARE(rig.Find<QCheckBox>(name)->backgroundRole(), QPalette::Window);
        }
    }

    // The row "2" matters although it equals the design value: the bar doesn't report a change
    // then, and the caption must still get its number. In the last row, 2.5 lies halfway and goes
    // down to 2, not up to 3.
    void startUpShowsTheStoredFrameInTheCaption_data() {
        QTest::addColumn<QString>("stored");
        QTest::newRow("2") << "2";
        QTest::newRow("10") << "10";
        QTest::newRow("2.5 rounds to 2") << "2.5";
    }

    void startUpShowsTheStoredFrameInTheCaption() {
        QFETCH(QString, stored);
        Rig rig;
        QVERIFY(rig.LoadWith(SettingsWithFrames(stored.toStdString())));
        const int expected = stored == "10" ? 10 : 2;
        QCOMPARE(rig.Find<QScrollBar>("Frame")->value(), expected);
        QCOMPARE(rig.Find<QGroupBox>("Frame4")->title(), QString("Frames : %1").arg(expected));
        QVERIFY(rig.boxes.shown.empty());
        QCOMPARE(rig.window.pos(), QPoint(83, 126));
        QCOMPARE(rig.Find<QComboBox>("Combo1")->currentText(), QString("1 - USA text in game"));
    }

    void theZ80BoxesExcludeEachOtherOnClicks() {
        Rig rig;
        auto* check4 = rig.Find<QCheckBox>("Check4");
        auto* check3 = rig.Find<QCheckBox>("Check3");
        QTest::mouseClick(check4, Qt::LeftButton);
        QVERIFY(check4->isChecked() && !check3->isChecked());
        QTest::mouseClick(check3, Qt::LeftButton);
        QVERIFY(check3->isChecked() && !check4->isChecked());
        // Clicking the ticked box again clears it without ticking the other, so having both off is
        // a valid state.
        QTest::mouseClick(check3, Qt::LeftButton);
        QVERIFY(!check3->isChecked() && !check4->isChecked());
        QTest::keyClick(check4, Qt::Key_Space);
        QVERIFY(check4->isChecked());

        // Start-up sets both by program; the command line copes with both on.
        QVERIFY(rig.LoadWith(
            "h\r\nC:\\EMU\\genem.exe\r\n1\r\n2\r\n0\r\n1\r\n0\r\n0\r\n0\r\n1\r\n0\r\n"));
        QVERIFY(check4->isChecked() && check3->isChecked());
    }

    void eachStoredCheckLineTicksItsOwnBox() {
        using cartivo::launch::CheckBox;
        // The line is counted from 1, as in the file, hence the subtraction when it is used as an
        // index below.
        struct Case {
            std::size_t line;
            const char* name;
            CheckBox box;
        };
        const Case cases[] = {{5, "Check2", CheckBox::NoSound},
                              {6, "Check4", CheckBox::Z80On},
                              {9, "Check1", CheckBox::ZipSupport},
                              {10, "Check3", CheckBox::FakeZ80},
                              {11, "Check5", CheckBox::Joypad}};
        for (const Case& c : cases) {
            std::vector<std::string> lines = {
                "h", "C:\\EMU\\genem.exe", "1", "2", "0", "0", "0", "0", "0", "0", "0"};
            lines[c.line - 1] = "1";
            std::string file;
            for (const std::string& line : lines)
                file += line + "\r\n";
            Rig rig;
            QVERIFY(rig.LoadWith(file));
            for (const Case& other : cases) {
                // Comparing addresses is true just for the case being tried, so each file is
                // checked for the box it ticks and for the four it must leave alone. Both the
                // widget and the window's own answer are asked, as they could part ways.
                QCOMPARE(rig.Find<QCheckBox>(other.name)->isChecked(), &other == &c);
                QCOMPARE(rig.window.Check(other.box), &other == &c);
            }
            rig.window.SetCheck(c.box, false);
            QVERIFY(!rig.Find<QCheckBox>(c.name)->isChecked());
        }
    }

    void keysBoxListsTheEmulatorKeys() {
        Rig rig;
        QTest::mouseClick(rig.Find<QPushButton>("Command1"), Qt::LeftButton);
        QCOMPARE(rig.boxes.shown.size(), size_t(1));
        const auto& box = rig.boxes.shown[0];
        // Lines are parted by a bare carriage return, so eight of them make nine lines, and a line
        // feed would be out of place.
        QCOMPARE(std::count(box.text.begin(), box.text.end(), '\r'), 8);
        QCOMPARE(std::count(box.text.begin(), box.text.end(), '\n'), 0);
        QVERIFY(box.text.starts_with("Genem Keys:\rEsc  - Quit\rA - Button A\r"));
        QVERIFY(box.text.ends_with("\rF2 - Start Player 2 (GenNew)"));
        QCOMPARE(box.style, 320);
        QCOMPARE(box.title, std::string("Keys"));
    }

    void tabMovesThroughTheControlsInOrder() {
        Rig rig;
        QVERIFY(rig.LoadWith(SettingsWithFrames("2")));
        rig.window.show();
        QApplication::setActiveWindow(&rig.window);
        // Without an active window focusWidget() returns null, and the next line would read
        // through it.
        QVERIFY(QTest::qWaitForWindowActive(&rig.window));
        QCOMPARE(QApplication::focusWidget()->objectName(), QString("Run"));
        QStringList visited;
        for (int i = 0; i < 16; ++i) {
            // The name is noted before Tab is pressed, so the list begins with Run, where the
            // focus stands after opening. Sixteen presses later it is back at Run, which shows
            // that the round is closed and has no further stop.
            visited << QApplication::focusWidget()->objectName();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QCOMPARE(visited, QStringList({"Run", "Quit", "Command1", "Combo1", "Text4", "Command3",
                                       "Command2", "Frame", "Text1", "Command4", "Picture1",
                                       "Check2", "Check4", "Check1", "Check3", "Check5"}));
        QCOMPARE(QApplication::focusWidget()->objectName(), QString("Run"));
        rig.window.EndProgram();
    }

    void runAndQuitThroughTheButtons() {
        Rig rig;
        QVERIFY(rig.LoadWith(SettingsWithFrames("7")));
        rig.window.show();
        QTest::keyClicks(rig.Find<QLineEdit>("Text1"), "C:\\ROMS\\SONIC.BIN");
        QTest::mouseClick(rig.Find<QCheckBox>("Check2"), Qt::LeftButton);
        QTest::mouseClick(rig.Find<QPushButton>("Run"), Qt::LeftButton);
        const fs::path emulatorFolder = rig.prefix.driveC() / "EMU";
        // The emulator runs as a process of its own, so its record appears some time after the
        // click and has to be waited for.
        QTRY_VERIFY_WITH_TIMEOUT(RecordedArguments(emulatorFolder), 5000);
        // Check2 gives -nosound, the stored 7 follows -frame, and -nojoy comes from Check5 being
        // off. The image path is last, and each argument stands on its own line.
        QCOMPARE(*RecordedArguments(emulatorFolder),
                 std::string("-nosound\n-frame\n7\n-nojoy\nC:\\ROMS\\SONIC.BIN\n"));
        QVERIFY(rig.boxes.shown.empty());
        QVERIFY(rig.window.isVisible());

        QTest::mouseClick(rig.Find<QPushButton>("Quit"), Qt::LeftButton);
        QCOMPARE(rig.ended, 1);
        QVERIFY(!rig.window.isVisible());
        QCOMPARE(ReadFile(rig.prefix.driveC() / "Cartivo.ini"),
                 std::string(
                     "[Genesis Cartivo for Windows 95 V1.3] by R.DORVANE\r\nC:\\EMU\\genem.exe\r\n"
                     "1 - USA text in game\r\n7\r\n1\r\n0\r\n 1890\r\n 1245\r\n0\r\n0\r\n0\r\n"));
    }

    // DOSBox ends on a thread of the host's; its failure is shown by the window, on its own
    // thread, once Run has returned.
    void aFailingDosBoxIsReportedByTheWindowAfterRun() {
        Rig rig;
        // What comes back are the pieces of text that the message box must contain. Staging takes
        // the path where the rig has already put its recorder, so it has to come after the rig is
        // built.
        const std::vector<std::string> said =
            StageFailingDosBox(rig.prefix, rig.prefix.driveC() / "EMU" / "genem.exe");
        QVERIFY(rig.LoadWith(SettingsWithFrames("2")));
        rig.window.show();
        QTest::mouseClick(rig.Find<QPushButton>("Run"), Qt::LeftButton);
        QVERIFY2(rig.boxes.shown.empty(), "Run itself says nothing: DOSBox has only started");
        // The wait keeps the event loop turning, which the window needs in order to receive the
        // failure on its own thread.
        QTRY_VERIFY_WITH_TIMEOUT(!rig.boxes.shown.empty(), 30000);
        QCOMPARE(rig.boxes.shown.size(), size_t(1));
        QCOMPARE(rig.boxes.shown[0].title, std::string("DOSBox"));
        QCOMPARE(rig.boxes.shown[0].style, 16);
        for (const std::string& words : said) {
            QVERIFY2(rig.boxes.shown[0].text.find(words) != std::string::npos,
                     rig.boxes.shown[0].text.c_str());
        }
    }

    // The window learns of DOSBox's failure from the host, never by asking from time to time;
    // the box waits for a modal window that is up, and the window keeps no timer once idle.
    void aFailureWaitsForAModalWindowAndAnIdleWindowKeepsNoTimer() {
        Rig rig;
        const std::vector<std::string> said =
            StageFailingDosBox(rig.prefix, rig.prefix.driveC() / "EMU" / "genem.exe");
        QVERIFY(rig.LoadWith(SettingsWithFrames("2")));
        rig.window.show();
        // Gives timers that belong to opening the window time to run out, so that only lasting
        // ones would be found.
        QTest::qWait(100);
        QCOMPARE(ObjectsWithTimers(rig.window), QStringList());

        QTest::mouseClick(rig.Find<QPushButton>("Run"), Qt::LeftButton);
        QDialog modal(&rig.window);
        modal.setModal(true);
        // open() returns at once, where exec() would hold the test here until the dialog closed.
        modal.open();
        // With no task left, DOSBox has ended and its failure is waiting to be told. The 600 ms
        // after this give a box that ignores the dialog time to show up.
        QTRY_COMPARE_WITH_TIMEOUT(rig.host->TaskCount(), std::size_t{0}, 30000);
        QTest::qWait(600);
        QVERIFY2(rig.boxes.shown.empty(), "no box opens over a modal window");
        modal.reject();
        QTRY_COMPARE_WITH_TIMEOUT(rig.boxes.shown.size(), std::size_t{1}, 5000);
        QCOMPARE(rig.boxes.shown[0].title, std::string("DOSBox"));
        for (const std::string& words : said) {
            QVERIFY2(rig.boxes.shown[0].text.find(words) != std::string::npos,
                     rig.boxes.shown[0].text.c_str());
        }
        // Looked at a second time because waiting for the dialog could itself have left a timer
        // behind.
        QTest::qWait(100);
        QCOMPARE(ObjectsWithTimers(rig.window), QStringList());
    }

    void aMissingEmulatorMessageComesFromRun() {
        Rig rig;
        QVERIFY(rig.LoadWith(SettingsWithFrames("2")));
        // The path in the edit box counts for Run, not the one loaded from the file. The message
        // names the folder only, with its closing backslash and without the file name.
        rig.Find<QLineEdit>("Text4")->setText("C:\\NOWHERE\\genem.exe");
        QTest::mouseClick(rig.Find<QPushButton>("Run"), Qt::LeftButton);
        // No waiting here, unlike with DOSBox's failures: the missing file is noticed inside Run,
        // so the box is there as soon as the click returns.
        QCOMPARE(rig.boxes.shown.size(), size_t(1));
        QCOMPARE(
            rig.boxes.shown[0].text,
            std::string("GENEM.EXE or GENNEW.EXE Not found ! Check your path !\rC:\\NOWHERE\\"));
    }

    void firstStartAskedAndDeclinedShowsNoWindow() {
        Rig rig;
        // The prefix has no settings file yet, so Load asks a question first, and this is the
        // reply it gets. Cancel must end the program once, make Load return false and leave no
        // file behind, so that the next start asks again.
        rig.boxes.answers = {cartivo::host::box::PressedCancel};
        QVERIFY(!rig.window.Load());
        QCOMPARE(rig.ended, 1);
        QVERIFY(!rig.window.isVisible());
        QVERIFY(!fs::exists(rig.prefix.driveC() / "Cartivo.ini"));
    }

    void aPositionOffEveryScreenOpensAtTheDesignPlace() {
        Rig rig;
        std::string settings = SettingsWithFrames("2");
        settings.replace(settings.find(" 1890"), 5, " 99990");
        QVERIFY(rig.LoadWith(settings));
        QCOMPARE(rig.window.pos(), QPoint(83, 126));
        QCOMPARE(rig.window.WindowTop(), 1890.0f);

        Rig other;
        std::string partly = SettingsWithFrames("2");
        partly.replace(partly.find(" 1245"), 5, "-120");
        QVERIFY(other.LoadWith(partly));
        QCOMPARE(other.window.pos(), QPoint(-8, 126));
        QCOMPARE(other.window.WindowLeft(), -120.0f);
    }
};

// Creates the QApplication that widgets need before the slots run. The moc output is included
// after it because the Q_OBJECT class is declared in a source file, not a header.
QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
