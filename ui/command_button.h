// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPushButton>

namespace cartivo::ui {

// A command button of the period: with the focus, Enter presses it as Space does. It is never
// a default button, so Enter elsewhere in the window presses nothing.
class CommandButton final : public QPushButton {
    Q_OBJECT

public:
    CommandButton(const QString& caption, QWidget* parent);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace cartivo::ui
