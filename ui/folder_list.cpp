// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/folder_list.h"

#include <QScrollBar>
#include <optional>

#include "host/host_error.h"

namespace cartivo::ui {

namespace {

// The directory that holds a full path ("C:\A\B" gives "C:\A", "C:\A" gives "C:\"); nothing
// for a root.
std::optional<std::string> DirectoryAbove(const std::string& path) {
    constexpr std::size_t kRootLength = 3;  // "C:\"
    if (path.size() <= kRootLength)
        return std::nullopt;
    const std::size_t last = path.rfind('\\');
    // For "C:\A" the last backslash is at 2, and cutting there would leave "C:", which means the
    // drive's current directory. Keeping three characters gives "C:\".
    return path.substr(0, last == std::string::npos || last < kRootLength ? kRootLength : last);
}

}  // namespace

FolderList::FolderList(host::FileSystem& host, QWidget* parent) : QListWidget(parent), host_(host) {
    setSelectionMode(QAbstractItemView::SingleSelection);
}

void FolderList::SetPath(const std::string& path) {
    // Resolving comes first, so a throw leaves the path and entries untouched.
    const std::string resolved = host_.DirectoryPath(path);
    if (resolved == path_)
        return;
    // Stored before the signal, so two lists that follow each other stop: the echoed path equals
    // path_ and returns early.
    path_ = resolved;
    Fill();
    emit pathChanged();
}

void FolderList::ReadAgain() {
    if (path_.empty())
        return;
    std::string still = path_;
    for (;;) {
        try {
            still = host_.DirectoryPath(still);
            break;
        } catch (const host::HostError&) {
            // With "C:\A\B" gone, this tries "C:\A", then "C:\"; a failure there is rethrown with
            // path_ unchanged.
            const std::optional<std::string> above = DirectoryAbove(still);
            if (!above)
                throw;
            still = *above;
        }
    }
    if (still != path_) {
        SetPath(still);
        return;
    }
    const QListWidgetItem* before = currentItem();
    // Fill may delete the items, as FileList's does, so their data is copied first; afterwards the
    // old pointer is only tested for null.
    const QByteArray entry = before ? before->data(kEntryRole).toByteArray() : QByteArray();
    const bool selected = before && before->isSelected();
    const int scrolled = verticalScrollBar()->value();
    Fill();
    for (int row = 0; before && row < count(); ++row) {
        if (item(row)->data(kEntryRole).toByteArray() == entry) {
            setCurrentItem(item(row), selected ? QItemSelectionModel::ClearAndSelect
                                               : QItemSelectionModel::Clear);
            break;
        }
    }
    // Comes last because setting the current item can scroll the list.
    verticalScrollBar()->setValue(scrolled);
}

}  // namespace cartivo::ui
