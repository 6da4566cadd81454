#include "ui/secondary_window.h"

#include <QCloseEvent>

#include "ui/twips.h"

namespace cartivo::ui {

SecondaryWindow::SecondaryWindow(QWidget* owner, Qt::WindowFlags kind, QPoint firstPlaceTwips)
    : QWidget(owner, kind | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      firstPlaceTwips_(firstPlaceTwips) {}

void SecondaryWindow::ShowWithoutWaiting() {
    const bool first = !shownBefore_;
    if (first) {
        move(Pixels(firstPlaceTwips_.x()), Pixels(firstPlaceTwips_.y()));
        shownBefore_ = true;
    }
    show();
    if (first)
        OnFirstShowing();
    raise();
    activateWindow();
}

void SecondaryWindow::closeEvent(QCloseEvent* event) {
    // With no close box, only the window's own buttons hide it, until the program ends.
    if (closable_) {
        event->accept();
    } else {
        event->ignore();
    }
}

}  // namespace cartivo::ui
