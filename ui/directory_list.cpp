// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/directory_list.h"

#include <QKeyEvent>
#include <QStyledItemDelegate>

#include "host/dos_path.h"
#include "host/host_error.h"
#include "ui/period_look.h"
#include "ui/shown_text.h"

namespace cartivo::ui {

namespace {

constexpr int kDepthRole = Qt::UserRole + 1;  // the role after the entry's own
// One level of the tree: an entry starts this much to the right of its parent.
constexpr int kIndentPixels = 8;

// Draws each entry, its folder icon included, indented by its depth below the root.
class IndentingDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem indented = option;
        indented.rect.setLeft(option.rect.left() + Indent(index));
        QStyledItemDelegate::paint(painter, indented, index);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return QStyledItemDelegate::sizeHint(option, index) + QSize(Indent(index), 0);
    }

private:
    static int Indent(const QModelIndex& index) {
        return index.data(kDepthRole).toInt() * kIndentPixels;
    }
};

std::vector<std::string> SplitComponents(const std::string& path) {
    std::vector<std::string> parts;
    std::size_t start = 3;  // after "C:\"
    while (start < path.size()) {
        std::size_t end = path.find('\\', start);
        if (end == std::string::npos)
            end = path.size();
        parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

}  // namespace

DirectoryList::DirectoryList(host::FileSystem& host, QWidget* parent)
    : FolderList(host, parent),
      openFolder_(ResourcePixmap("folder-open16.png")),
      closedFolder_(ResourcePixmap("folder-closed16.png")) {
    setItemDelegate(new IndentingDelegate(this));
    setIconSize(QSize(16, 16));
    connect(this, &QListWidget::itemDoubleClicked, this, &DirectoryList::Open);
}

void DirectoryList::Fill() {
    clear();
    const std::string path = Path();
    std::string walked = path.substr(0, 3);
    // The path from the root is open folders, each a level deeper; the sub-folders are closed
    // folders one level below the last.
    auto add = [&](const std::string& text, const std::string& target, int depth, bool open) {
        auto* item = new QListWidgetItem(open ? openFolder_ : closedFolder_, ShownText(text));
        item->setData(kEntryRole, QByteArray::fromStdString(target));
        item->setData(kDepthRole, depth);
        addItem(item);
        return item;
    };
    QListWidgetItem* current = add(walked, walked, 0, true);
    int depth = 1;
    for (const std::string& component : SplitComponents(path)) {
        walked = host::JoinDosPath(walked, component);
        current = add(component, walked, depth++, true);
    }
    try {
        for (const std::string& name : host_.ListDirectories(path)) {
            add(name, host::JoinDosPath(path, name), depth, false);
        }
    } catch (const host::HostError&) {
        // An unreadable folder shows no sub-folders; the path above it stays usable.
    }
    setCurrentItem(current);
}

void DirectoryList::Open(QListWidgetItem* item) {
    if (!item)
        return;
    try {
        SetPath(item->data(kEntryRole).toByteArray().toStdString());
    } catch (const host::HostError&) {
        Fill();  // the folder went away: show what is there now
    }
}

void DirectoryList::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        Open(currentItem());
        return;
    }
    QListWidget::keyPressEvent(event);
}

}  // namespace cartivo::ui
