// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/wheel_with_focus.h"

#include <QEvent>
#include <QWidget>

namespace cartivo::ui {

namespace {

class WheelGate final : public QObject {
public:
    explicit WheelGate(QWidget& control) : QObject(&control), control_(control) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &control_ && event->type() == QEvent::Wheel && !control_.hasFocus()) {
            // Ignored, so that it goes on to the container as if the control were not there.
            event->ignore();
            return true;
        }
        return false;
    }

private:
    QWidget& control_;
};

}  // namespace

void TakeWheelOnlyWithFocus(QWidget& control) {
    control.setFocusPolicy(Qt::StrongFocus);             // Tab and click, not the wheel
    control.installEventFilter(new WheelGate(control));  // owned by the control
}

}  // namespace cartivo::ui
