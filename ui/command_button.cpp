// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/command_button.h"

#include <QKeyEvent>

namespace cartivo::ui {

// Turns Return and keypad Enter into a click itself and leaves other keys to QPushButton.
CommandButton::CommandButton(const QString& caption, QWidget* parent)
    : QPushButton(caption, parent) {
    setAutoDefault(false);
}

void CommandButton::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // A held key clicks once; its repeats are swallowed too.
        if (!event->isAutoRepeat())
            click();
        event->accept();
        return;
    }
    QPushButton::keyPressEvent(event);
}

}  // namespace cartivo::ui
