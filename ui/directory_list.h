// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>

#include "ui/folder_list.h"

namespace cartivo::ui {

// The path from a drive's root down to one directory, each level indented one step under an
// open folder, then that directory's sub-folders as closed folders one step further.
// A double click (or Enter) opens the entry.
class DirectoryList final : public FolderList {
    Q_OBJECT

public:
    DirectoryList(host::FileSystem& host, QWidget* parent);

protected:
    void Fill() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Open(QListWidgetItem* item);

    QIcon openFolder_;
    QIcon closedFolder_;
};

}  // namespace cartivo::ui
