// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QComboBox>
#include <string>

#include "host/file_system.h"

namespace cartivo::ui {

// The drives of the host in a drop-down list; its text begins with the letter and a colon.
// Opening the list reads the drives again, so a drive linked meanwhile is there to pick.
class DriveList final : public QComboBox {
    Q_OBJECT

public:
    DriveList(host::FileSystem& host, QWidget* parent);

    std::string Drive() const;
    // Selects the drive that the text's first letter names; the same drive raises nothing.
    void SetDrive(const std::string& drive);
    // Lists the drives as the host has them now, keeping the current one. When that drive is
    // gone, C: becomes current, with the change notification.
    void ReadDrives();

    void showPopup() override;

signals:
    // Raised whenever the current drive changes, by the user or by SetDrive.
    void driveChanged();

private:
    host::FileSystem& host_;
};

}  // namespace cartivo::ui
