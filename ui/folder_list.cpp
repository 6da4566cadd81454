// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/folder_list.h"

namespace cartivo::ui {

FolderList::FolderList(host::Host& host, QWidget* parent) : QListWidget(parent), host_(host) {
    setSelectionMode(QAbstractItemView::SingleSelection);
}

void FolderList::SetPath(const std::string& path) {
    const std::string resolved = host_.DirectoryPath(path);
    if (resolved == path_)
        return;
    path_ = resolved;
    Fill();
    emit pathChanged();
}

}  // namespace cartivo::ui
