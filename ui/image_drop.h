// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

#include "host/host.h"

namespace cartivo::ui {

class MainWindow;

// Files dropped anywhere on the main window: the first local file goes where its name says
// (see SlotForDroppedFile); remote files, and anything dropped beside the text boxes, are
// refused, so the cursor shows that they cannot be dropped there. Text dropped on a text box
// is the box's, as before.
class ImageDrop final : public QObject {
    Q_OBJECT

public:
    // Owned by the window; watches it and every control on it.
    ImageDrop(MainWindow& window, host::Host& host);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    MainWindow& window_;
    host::Host& host_;
};

}  // namespace cartivo::ui
