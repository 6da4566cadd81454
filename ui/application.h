// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>

#include "host/host.h"
#include "host/qt/qt_message_box.h"

namespace cartivo::ui {

// The application object. An error that escapes an event handler is shown in a stop box and
// the program goes on, where Qt would otherwise end it with an abort.
class Application final : public QApplication {
public:
    Application(int& argc, char** argv);

    // The boxes errors are shown in, Qt's own when none is set; it must outlive the object.
    void SetMessageBoxPresenter(host::MessageBoxPresenter* presenter) {
        presenter_ = presenter ? presenter : &ownBoxes_;
    }

    bool notify(QObject* receiver, QEvent* event) override;

    // Shows the exception being handled; call it only inside a catch block.
    void ShowCurrentException();

private:
    host::QtMessageBoxPresenter ownBoxes_;
    host::MessageBoxPresenter* presenter_ = &ownBoxes_;
    bool showing_ = false;
};

}  // namespace cartivo::ui
