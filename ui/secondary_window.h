// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPoint>
#include <QWidget>

namespace cartivo::ui {

// A modeless window beside the main window: it opens at its design place the first time, keeps
// where the user left it afterwards, and is hidden rather than closed until the program ends,
// by the desktop's close too.
// It is a window of its own, with no owner, so the main window can come above it.
class SecondaryWindow : public QWidget {
    Q_OBJECT

public:
    SecondaryWindow(Qt::WindowFlags kind, QPoint firstPlaceTwips);

    // Shows without waiting; a shown window is brought back from minimized, to the front and
    // given the focus.
    void ShowWithoutWaiting();
    void AllowClose() { closable_ = true; }

protected:
    virtual void OnFirstShowing() {}
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QPoint firstPlaceTwips_;
    bool shownBefore_ = false;
    bool closable_ = false;
};

}  // namespace cartivo::ui
