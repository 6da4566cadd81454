// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/file_list.h"

#include <QKeyEvent>

#include "host/host_error.h"
#include "ui/shown_text.h"

namespace cartivo::ui {

// Lists the files that match the pattern in the base class's current path, storing each name's
// original bytes beside the text shown. Mouse and keyboard lead to the same two signals, which
// carry no name; a receiver asks FileName for it.
FileList::FileList(host::FileSystem& host, std::string pattern, QWidget* parent)
    : FolderList(host, parent), pattern_(std::move(pattern)) {
    setUniformItemSizes(true);
    connect(this, &QListWidget::itemClicked, this, [this] { emit fileClicked(); });
    connect(this, &QListWidget::itemDoubleClicked, this, [this] { emit fileDoubleClicked(); });
}

void FileList::Fill() {
    clear();
    try {
        for (const std::string& name : host_.ListFiles(Path(), pattern_)) {
            auto* item = new QListWidgetItem(ShownText(name), this);
            item->setData(kEntryRole, QByteArray::fromStdString(name));
        }
    } catch (const host::HostError&) {
        // An unreadable folder lists no files.
    }
}

std::string FileList::FileName() const {
    const QListWidgetItem* item = currentItem();
    // Being current is not enough: FolderList::ReadAgain can make an entry current without
    // selecting it, and that must not count as a picked file.
    return item && item->isSelected() ? item->data(kEntryRole).toByteArray().toStdString()
                                      : std::string();
}

void FileList::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentItem()) {
        // FileName ignores an unselected entry, so select it before receivers ask.
        currentItem()->setSelected(true);
        emit fileDoubleClicked();
        return;
    }
    const QListWidgetItem* before = currentItem();
    QListWidget::keyPressEvent(event);
    // Moving through the list with the keys picks files as clicks do.
    if (currentItem() && currentItem() != before)
        emit fileClicked();
}

}  // namespace cartivo::ui
