// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>
#include <stdexcept>

#include "host/desktop.h"
#include "host/qt/qt_message_box.h"

namespace cartivo::ui {

// An error whose text already says what happened and what to do: shown as it stands, where an
// error that nobody foresaw is introduced as unexpected.
class ExplainedError final : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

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
