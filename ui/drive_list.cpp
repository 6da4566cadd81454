// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/drive_list.h"

#include <QSignalBlocker>
#include <cctype>

#include "ui/shown_text.h"

namespace cartivo::ui {

// Fills the combo box before connecting the signal, so the first fill emits no driveChanged. Each
// entry carries its drive letter as item data, and both SetDrive and ReadDrives find entries by
// that letter, not by the text shown.
DriveList::DriveList(host::FileSystem& host, QWidget* parent) : QComboBox(parent), host_(host) {
    ReadDrives();
    connect(this, &QComboBox::currentIndexChanged, this, [this] { emit driveChanged(); });
}

std::string DriveList::Drive() const {
    return currentText().toStdString();
}

void DriveList::SetDrive(const std::string& drive) {
    if (drive.empty())
        return;
    const QChar letter = QChar(std::toupper(static_cast<unsigned char>(drive.front())));
    const int index = findData(letter);
    if (index >= 0)
        setCurrentIndex(index);
}

void DriveList::ReadDrives() {
    const QVariant current = currentData();
    int kept = -1;
    {
        // Refilling is no change of drive while the current one stays.
        const QSignalBlocker quiet(this);
        clear();
        for (const host::DriveInfo& drive : host_.Drives()) {
            QString text = QString(QChar(std::tolower(drive.letter))) + ":";
            if (!drive.label.empty())
                text += " [" + ShownText(drive.label) + "]";
            addItem(text, QChar(drive.letter));
        }
        // With nothing current yet, the first entry is taken. Otherwise the old letter is looked
        // up, since its row may have moved, and -1 means it is gone.
        kept = current.isValid() ? findData(current) : 0;
        setCurrentIndex(kept);
    }
    // The blocker has ended by here, so going from no entry to C: emits driveChanged.
    if (kept < 0)
        SetDrive("c:");
}

void DriveList::showPopup() {
    ReadDrives();
    QComboBox::showPopup();
}

}  // namespace cartivo::ui
