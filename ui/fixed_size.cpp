// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/fixed_size.h"

#include <QEvent>
#include <QMetaObject>
#include <QWidget>

namespace cartivo::ui {

namespace {

class SizeKeeper final : public QObject {
public:
    SizeKeeper(QWidget& window, QSize size) : QObject(&window), window_(window), size_(size) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &window_ && event->type() == QEvent::Resize && window_.size() != size_) {
            // After the window manager's change has been handled, never inside it.
            QMetaObject::invokeMethod(
                this, [this] { window_.resize(size_); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    QWidget& window_;
    QSize size_;
};

}  // namespace

void KeepFixedSize(QWidget& window, QSize size) {
    window.setFixedSize(size);
    window.installEventFilter(new SizeKeeper(window, size));  // owned by the window
}

}  // namespace cartivo::ui
