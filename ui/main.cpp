#include "host/linux/linux_host.h"
#include "host/qt/qt_message_box.h"
#include "ui/application.h"
#include "ui/main_window.h"
#include "ui/period_look.h"

int main(int argc, char** argv) {
    cartivo::host::QtMessageBoxPresenter boxes;
    cartivo::ui::Application application(argc, argv);
    application.SetMessageBoxPresenter(&boxes);
    cartivo::ui::ApplyPeriodLook(application);
    try {
        cartivo::host::LinuxHost host;
        host.SetMessageBoxPresenter(&boxes);
        cartivo::ui::MainWindow window(host);
        host.SetProgramEnd([&window] { window.EndProgram(); });
        if (!window.Load())
            return 0;
        window.show();
        return application.exec();
    } catch (...) {
        // A host error or anything else that start-up did not handle: said, never an abort.
        application.ShowCurrentException();
        return 1;
    }
}
