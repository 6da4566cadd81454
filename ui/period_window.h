// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

namespace cartivo::ui {

// A window of the period's: a title bar with its caption and a border, and no buttons, under
// every window manager. It closes only once the program ends; until then a close from the
// desktop (a window manager's, which some keep whatever the hints say; Alt+F4) is refused and
// does what the window's own way out does.
class PeriodWindow : public QWidget {
    Q_OBJECT

public:
    // kind: Qt::Window or Qt::Tool.
    explicit PeriodWindow(Qt::WindowFlags kind);

    // From now on a close closes the window: the program is ending.
    void AllowClose() { ending_ = true; }
    bool Ending() const { return ending_; }

protected:
    // The desktop asked for a close while the program goes on.
    virtual void OnCloseAsked() = 0;

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool ending_ = false;
};

}  // namespace cartivo::ui
