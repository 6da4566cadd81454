// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <vector>

namespace cartivo::ui {

// The closes that the desktop asks of the program's windows. One that comes while a modal
// box is up waits for the box, and reaches its window once no box is up, as the window's own
// close event; the window manager's, which Qt would drop while a box blocks the window, too.
class CloseRequests final : public QObject {
    Q_OBJECT

public:
    explicit CloseRequests(QObject* parent);
    ~CloseRequests() override;

    // Closes the window now, or once no modal box is up.
    void Ask(QWidget& window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CloseWaiting();

    std::vector<QPointer<QWidget>> waiting_;  // in the order they were asked
    std::unique_ptr<QAbstractNativeEventFilter> blockedCloses_;
};

}  // namespace cartivo::ui
