// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QScrollBar>

namespace cartivo::ui {

// A horizontal scroll bar with the period's keys: Left, Up and Page Up move towards the
// minimum, Right, Down and Page Down towards the maximum, Home and End go to the ends.
class FrameScrollBar final : public QScrollBar {
    Q_OBJECT

public:
    explicit FrameScrollBar(QWidget* parent);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace cartivo::ui
