// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>
#include <QDebug>
#include <QtTest>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host/host_setup.h"
#include "host/qt/qt_message_box.h"
#include "tests/support/scripted_message_box.h"
#include "tests/support/temp_prefix.h"
#include "ui/main_window.h"

namespace cartivo::test {

// A main window on a real host in a temporary prefix, with the launcher's helper programs of
// the build. Its message boxes are recorded and answered as told, or, when asked, shown as
// real modal boxes; the window's ends of the program are counted.
// A test's files go into the prefix before the window loads the settings or a selector shows.
struct WindowRig {
    enum class Boxes { Recorded, Shown };

    explicit WindowRig(Boxes shown = Boxes::Recorded)
        : presenter(shown == Boxes::Shown ? static_cast<host::MessageBoxPresenter&>(shownBoxes)
                                          : boxes) {
        QObject::connect(&window, &ui::MainWindow::ended, [this] { ++ended; });
    }

    // The control of the window with that object name; null, said in the test's output, when
    // there is none.
    template <typename Widget>
    Widget* Find(const char* name) {
        auto* widget = window.findChild<Widget*>(name);
        if (!widget)
            qWarning() << "no control" << name;
        return widget;
    }

    // Writes C:\Cartivo.ini with the text and loads it; whether the window loaded.
    bool LoadWith(const std::string& settings) {
        WriteFile(prefix.driveC() / "Cartivo.ini", settings);
        return window.Load();
    }

    // Shows the window and makes it the active one; whether it became so.
    bool ShowActive() {
        window.show();
        QApplication::setActiveWindow(&window);
        return QTest::qWaitForWindowActive(&window);
    }

    TempPrefix prefix;
    ScriptedMessageBox boxes;
    host::QtMessageBoxPresenter shownBoxes;
    int ended = 0;  // the window's ends of the program
    host::MessageBoxPresenter& presenter;
    std::unique_ptr<host::Host> host =
        host::MakeHost({prefix.path(), std::vector<std::filesystem::path>{CARTIVO_BIN_DIR}});
    ui::MainWindow window{*host, presenter};
};

}  // namespace cartivo::test
