// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/fixed_size.h"

#include <QEvent>
#include <QMetaObject>
#include <QTimer>
#include <QWidget>

namespace cartivo::ui {

namespace {

// A window manager that insists on its own size answers each putting back with its size
// again; after this many in a row the size is left to it for a while rather than argued
// over without end.
constexpr int kPutBacksInARow = 3;
constexpr int kArgumentPauseMilliseconds = 1000;

class SizeKeeper final : public QObject {
public:
    SizeKeeper(QWidget& window, QSize size) : QObject(&window), window_(window), size_(size) {
        calm_.setSingleShot(true);
        calm_.setInterval(kArgumentPauseMilliseconds);
        connect(&calm_, &QTimer::timeout, this, [this] { putBacks_ = 0; });
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &window_ && event->type() == QEvent::Resize && window_.size() != size_ &&
            putBacks_ < kPutBacksInARow) {
            ++putBacks_;
            calm_.start();
            // After the window manager's change has been handled, never inside it.
            QMetaObject::invokeMethod(
                this, [this] { window_.resize(size_); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    QWidget& window_;
    QSize size_;
    QTimer calm_;
    int putBacks_ = 0;
};

}  // namespace

void KeepFixedSize(QWidget& window, QSize size) {
    window.setFixedSize(size);
    window.installEventFilter(new SizeKeeper(window, size));  // owned by the window
}

}  // namespace cartivo::ui
