// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QComboBox>
#include <string>

#include "host/host.h"

namespace cartivo::ui {

// The drives of the host in a drop-down list; its text begins with the letter and a colon.
class DriveList final : public QComboBox {
    Q_OBJECT

public:
    DriveList(host::Host& host, QWidget* parent);

    std::string Drive() const;
    // Selects the drive that the text's first letter names; the same drive raises nothing.
    void SetDrive(const std::string& drive);

signals:
    // Raised whenever the current drive changes, by the user or by SetDrive.
    void driveChanged();

private:
    host::Host& host_;
};

}  // namespace cartivo::ui
