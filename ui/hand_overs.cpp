// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/hand_overs.h"

#include <QApplication>
#include <QScopedValueRollback>
#include <QTimer>
#include <utility>

#include "ui/handed_file.h"
#include "ui/main_window.h"

namespace cartivo::ui {

namespace {

// How often an image that waits looks whether the box in its way has closed.
constexpr int kRetryMilliseconds = 200;

}  // namespace

HandOvers::HandOvers(host::FileSystem& host, MainWindow& window)
    : QObject(&window), host_(host), window_(window), retry_(new QTimer(this)) {
    retry_->setInterval(kRetryMilliseconds);
    connect(retry_, &QTimer::timeout, this, &HandOvers::PutWaiting);
}

void HandOvers::Open(const std::optional<std::string>& commandLineImage) {
    open_ = true;
    if (commandLineImage)
        Put(*commandLineImage);
    PutWaiting();
}

void HandOvers::Receive(const std::optional<std::string>& image) {
    if (open_)
        BringWindowForward();
    if (!image)
        return;
    waiting_ = image;
    PutWaiting();
}

void HandOvers::Put(const std::string& nativePath) {
    // Hand-overs that come while its box is up wait for it.
    const QScopedValueRollback<bool> busy(putting_, true);
    PutNativeFile(host_, window_, nativePath, FileSlot::Cartridge);
}

void HandOvers::PutWaiting() {
    // A hand-over that came while a box of the one before was up waits here for its turn.
    while (open_ && waiting_ && !putting_) {
        if (QApplication::activeModalWidget()) {
            retry_->start();
            return;
        }
        Put(*std::exchange(waiting_, std::nullopt));
    }
    if (!waiting_)
        retry_->stop();
}

void HandOvers::BringWindowForward() {
    window_.setWindowState(window_.windowState() & ~Qt::WindowMinimized);
    window_.raise();
    window_.activateWindow();
    // A box that is up stays above the window it belongs to.
    if (QWidget* modal = QApplication::activeModalWidget()) {
        modal->raise();
        modal->activateWindow();
    }
}

}  // namespace cartivo::ui
