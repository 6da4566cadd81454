// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPoint>

#include "ui/period_window.h"

namespace cartivo::ui {

// A modeless window beside the main window: it opens at its design place the first time, keeps
// where the user left it afterwards, and is hidden rather than closed until the program ends,
// by the desktop's close too.
// It is a window of its own, with no owner, so the main window can come above it.
class SecondaryWindow : public PeriodWindow {
    Q_OBJECT

public:
    SecondaryWindow(Qt::WindowFlags kind, QPoint firstPlaceTwips);

    // Shows without waiting; a shown window is brought back from minimized, to the front and
    // given the focus.
    void ShowWithoutWaiting();

protected:
    virtual void OnFirstShowing() {}
    void showEvent(QShowEvent* event) override;
    // The desktop's close does what the window's own button for leaving does (a selector's
    // Cancel, the About box's Ok): it hides the window, which keeps all it shows.
    void OnCloseAsked() override { hide(); }

private:
    QPoint firstPlaceTwips_;
    bool shownBefore_ = false;
};

}  // namespace cartivo::ui
