// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/host_setup.h"
#include "host/qt/qt_message_box.h"
#include "ui/application.h"
#include "ui/main_window.h"
#include "ui/period_look.h"

int main(int argc, char** argv) {
    cartivo::host::QtMessageBoxPresenter boxes;
    // The period's colours and fonts, never the desktop theme's: Qt is told not to take them
    // from the desktop, and the period look set below replaces what it would.
    QApplication::setDesktopSettingsAware(false);
    cartivo::ui::Application application(argc, argv);
    // The desktop matches the windows to the menu entry and its icon by this name (on Wayland
    // the app id, on X11 the startup notification).
    QGuiApplication::setDesktopFileName("io.github.cartivo.cartivo");
    application.SetMessageBoxPresenter(&boxes);
    cartivo::ui::ApplyPeriodLook(application);
    try {
        cartivo::ui::MainWindow* window = nullptr;
        cartivo::host::HostSetup setup;
        setup.boxes = &boxes;
        setup.endProgram = [&window] { window->EndProgram(); };
        const std::unique_ptr<cartivo::host::Host> host = cartivo::host::MakeHost(std::move(setup));
        cartivo::ui::MainWindow mainWindow(*host);
        window = &mainWindow;
        if (!mainWindow.Load())
            return 0;
        mainWindow.show();
        return application.exec();
    } catch (...) {
        // A host error or anything else that start-up did not handle: said, never an abort.
        application.ShowCurrentException();
        return 1;
    }
}
