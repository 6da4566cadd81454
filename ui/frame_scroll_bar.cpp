// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/frame_scroll_bar.h"

#include <QKeyEvent>

namespace cartivo::ui {

FrameScrollBar::FrameScrollBar(QWidget* parent) : QScrollBar(Qt::Horizontal, parent) {
    setFocusPolicy(Qt::StrongFocus);
}

void FrameScrollBar::keyPressEvent(QKeyEvent* event) {
    // Qt reads Up and Page Up as "more"; the period reads them as "line up", towards the top.
    SliderAction action = SliderNoAction;
    switch (event->key()) {
        case Qt::Key_Left:
        case Qt::Key_Up:
            action = SliderSingleStepSub;
            break;
        case Qt::Key_Right:
        case Qt::Key_Down:
            action = SliderSingleStepAdd;
            break;
        case Qt::Key_PageUp:
            action = SliderPageStepSub;
            break;
        case Qt::Key_PageDown:
            action = SliderPageStepAdd;
            break;
        case Qt::Key_Home:
            action = SliderToMinimum;
            break;
        case Qt::Key_End:
            action = SliderToMaximum;
            break;
        default:
            QScrollBar::keyPressEvent(event);
            return;
    }
    triggerAction(action);
    event->accept();
}

}  // namespace cartivo::ui
