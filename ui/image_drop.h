// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

#include "host/file_system.h"

namespace cartivo::ui {

class MainWindow;

// Files dropped anywhere on the main window, the text boxes included: the first local file goes
// where its name says (see SlotForDroppedFile), and so does a text that is the full native path
// or file:// address of a file that is there, as a terminal drags one. Anything else (remote
// files, any other text) is refused, so the cursor shows that it cannot be dropped there: text
// is never typed in by a drop.
class ImageDrop final : public QObject {
    Q_OBJECT

public:
    // Owned by the window; watches it and every control on it.
    ImageDrop(MainWindow& window, host::FileSystem& host);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    MainWindow& window_;
    host::FileSystem& host_;
};

}  // namespace cartivo::ui
