#include "ui/directory_list.h"

#include <QKeyEvent>
#include <QStyle>

#include "host/dos_path.h"
#include "host/host_error.h"

namespace cartivo::ui {

namespace {

constexpr int kPathRole = Qt::UserRole;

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

DirectoryList::DirectoryList(host::Host& host, QWidget* parent) : FolderList(host, parent) {
    connect(this, &QListWidget::itemDoubleClicked, this, &DirectoryList::Open);
}

void DirectoryList::Fill() {
    clear();
    const QIcon openFolder = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closedFolder = style()->standardIcon(QStyle::SP_DirClosedIcon);
    const std::string path = Path();
    std::string walked = path.substr(0, 3);
    auto add = [&](const std::string& text, const std::string& target, int depth, bool open) {
        auto* item = new QListWidgetItem(open ? openFolder : closedFolder,
                                         QString(depth * 2, ' ') + QString::fromStdString(text));
        item->setData(kPathRole, QString::fromStdString(target));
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
        SetPath(item->data(kPathRole).toString().toStdString());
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
