// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QListWidget>
#include <string>

#include "host/host.h"

namespace cartivo::ui {

// A one-choice list that shows something of one directory and follows its path.
class FolderList : public QListWidget {
    Q_OBJECT

public:
    FolderList(host::Host& host, QWidget* parent);

    std::string Path() const { return path_; }
    // Takes a full directory path, or a drive text for that drive's current directory. Throws
    // the host's error (68 for a drive that is not ready) and then stays where it was. Giving
    // the path the list already has raises no notification.
    void SetPath(const std::string& path);

signals:
    void pathChanged();

protected:
    // Shows the directory's entries; never throws.
    virtual void Fill() = 0;

    host::Host& host_;

private:
    std::string path_;
};

}  // namespace cartivo::ui
