#include <QApplication>
#include <QMessageBox>

#include "host_error.h"
#include "linux_host.h"
#include "main_window.h"
#include "period_look.h"
#include "qt_message_box.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    cartivo::ui::ApplyPeriodLook(application);
    cartivo::host::QtMessageBoxPresenter boxes;
    try {
        cartivo::host::LinuxHost host;
        host.SetMessageBoxPresenter(&boxes);
        cartivo::ui::MainWindow window(host);
        host.SetProgramEnd([&window] { window.EndProgram(); });
        if (!window.Load())
            return 0;
        window.show();
        return application.exec();
    } catch (const cartivo::host::HostError& error) {
        boxes.Show(error.what(), cartivo::host::box::StopIcon, "Cartivo");
        return 1;
    }
}
