// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen reader says for each control of the main window, the two selectors and the
// About box.
#include <QAccessible>
#include <QApplication>
#include <QtTest>

#include "tests/support/test_fonts.h"
#include "tests/ui/window_rig.h"
#include "ui/about_box.h"
#include "ui/file_selector.h"
#include "ui/main_window.h"
#include "ui/period_look.h"

namespace {

struct Named {
    const char* control;
    const char* name;
};

// The name that a screen reader is given for the control. On Linux, Qt gives a combo box's
// text as its name, and what it is for as the label it is labelled by.
QString SaidName(QWidget& control) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&control);
    if (!accessible)
        return QString();
#ifdef Q_OS_UNIX
    if (accessible->role() == QAccessible::ComboBox) {
        const auto labels = accessible->relations(QAccessible::Label);
        return labels.isEmpty() ? QString() : labels.front().first->text(QAccessible::Name);
    }
#endif
    return accessible->text(QAccessible::Name);
}

// Each control by its layout name, with the name a screen reader says for it. Gives what
// differs, one line a control.
QStringList WrongNames(QWidget& window, std::initializer_list<Named> controls) {
    QStringList wrong;
    for (const Named& expected : controls) {
        const auto found = window.findChildren<QWidget*>(expected.control);
        if (found.size() != 1) {
            wrong << QString("%1 is there %2 times").arg(expected.control).arg(found.size());
            continue;
        }
        const QString said = SaidName(*found.front());
        if (said != expected.name)
            wrong << QString("%1 is named \"%2\", not \"%3\"")
                         .arg(expected.control, said, expected.name);
    }
    return wrong;
}

}  // namespace

class AccessibleNamesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        cartivo::test::AddPlatformFonts();
        cartivo::ui::ApplyPeriodLook(*qApp);
    }

    // Captions name the controls; a text box, a list or the scroll bar takes its frame's
    // caption, a check box the caption beside it, and each "..." says what it picks.
    void everyControlIsNamedAfterItsCaption() {
        cartivo::test::WindowRig rig;
        cartivo::ui::MainWindow& window = rig.window;
        QStringList wrong = WrongNames(window, {
                                                   {"Run", "Run"},
                                                   {"Quit", "Quit"},
                                                   {"Command1", "Genem keys"},
                                                   {"Combo1", "Language"},
                                                   {"Text4", "Genem location and selector"},
                                                   {"Command3", "Pick the emulator"},
                                                   {"Command2", "?"},
                                                   {"Frame", "Frames"},
                                                   {"Text1", "Cartridge Slot"},
                                                   {"Command4", "Pick the cartridge image"},
                                                   {"Check2", "No sound"},
                                                   {"Check4", "Z80 on"},
                                                   {"Check1", "Enable"},
                                                   {"Check3", "Fake Z80"},
                                                   {"Check5", "Enable"},
                                               });

        window.ShowCartridgeSelector();
        window.ShowEmulatorSelector();
        for (cartivo::ui::FileSelector* selector :
             {window.gameFileSelector(), window.exeFileSelector()}) {
            const bool game = selector == window.gameFileSelector();
            wrong += WrongNames(*selector, {
                                               {"drive1", "Drive"},
                                               {"Dir1", "Directory"},
                                               {"File1", "Files"},
                                               {"text1", "File selected"},
                                               {"COmmand1", game ? "Ok" : "Select"},
                                               {"Command2", "Cancel"},
                                           });
        }

        window.ShowAboutBox();
        wrong += WrongNames(*window.aboutBox(), {{"Command1", "Ok..."}});
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join('\n')));
        QVERIFY(rig.boxes.shown.empty());
    }
};

QTEST_MAIN(AccessibleNamesTest)
#include "accessible_names_test.moc"
