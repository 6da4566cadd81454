// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "ui/folder_list.h"

namespace cartivo::ui {

// The files of one directory that match any part of a ";"-separated pattern, sorted.
class FileList final : public FolderList {
    Q_OBJECT

public:
    FileList(host::FileSystem& host, std::string pattern, QWidget* parent);

    const std::string& Pattern() const { return pattern_; }
    // The selected file's name without its directory; empty when none is selected.
    std::string FileName() const;

signals:
    void fileClicked();
    void fileDoubleClicked();

protected:
    void Fill() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::string pattern_;
};

}  // namespace cartivo::ui
