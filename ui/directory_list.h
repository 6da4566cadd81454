#pragma once

#include "ui/folder_list.h"

namespace cartivo::ui {

// The path from a drive's root down to one directory, then that directory's sub-folders.
// A double click (or Enter) opens the entry.
class DirectoryList final : public FolderList {
    Q_OBJECT

public:
    DirectoryList(host::Host& host, QWidget* parent);

protected:
    void Fill() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Open(QListWidgetItem* item);
};

}  // namespace cartivo::ui
