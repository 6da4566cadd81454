#pragma once

#include <QListWidget>
#include <string>

#include "host.h"

namespace cartivo::ui {

// The path from a drive's root down to one directory, then that directory's sub-folders.
// A double click (or Enter) opens the entry.
class DirectoryList final : public QListWidget {
    Q_OBJECT

public:
    DirectoryList(host::Host& host, QWidget* parent);

    std::string Path() const { return path_; }
    // Takes a full directory path, or a drive text for that drive's current directory. Throws
    // the host's error (68 for a drive that is not ready) and then stays where it was.
    void SetPath(const std::string& path);

signals:
    void pathChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Fill();
    void Open(QListWidgetItem* item);

    host::Host& host_;
    std::string path_;
};

}  // namespace cartivo::ui
