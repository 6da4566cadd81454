// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QListWidget>
#include <string>

#include "host/file_system.h"

namespace cartivo::ui {

// A one-choice list that shows something of one directory and follows its path.
class FolderList : public QListWidget {
    Q_OBJECT

public:
    FolderList(host::FileSystem& host, QWidget* parent);

    std::string Path() const { return path_; }
    // Takes a full directory path, or a drive text for that drive's current directory. Throws
    // the host's error (68 for a drive that is not ready) and then stays where it was. Giving
    // the path the list already has raises no notification.
    void SetPath(const std::string& path);
    // Reads the directory again as the host has it now, keeping the current entry, and its
    // selection, where it is still listed. A directory that went away gives way to the nearest
    // one above it that is still there, up to the drive's root, with the path-change
    // notification. Throws the host's error when not even the root can be read.
    void ReadAgain();

signals:
    void pathChanged();

protected:
    // What names an entry: the host's bytes, which name it even where they are not UTF-8.
    static constexpr int kEntryRole = Qt::UserRole;

    // Shows the directory's entries; never throws.
    virtual void Fill() = 0;

    host::FileSystem& host_;

private:
    std::string path_;
};

}  // namespace cartivo::ui
