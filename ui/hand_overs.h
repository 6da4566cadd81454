// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <optional>
#include <string>

#include "host/file_system.h"

class QTimer;

namespace cartivo::ui {

class MainWindow;

// What later starts hand to the window: each brings it to the front, and its image goes into
// the Cartridge Slot. One image at a time, so that a box about one (a file that is gone) never
// opens inside another box: while a box or any modal window is up, the latest image waits for
// it to close, in place of those before it, as the slot holds one.
class HandOvers final : public QObject {
    Q_OBJECT

public:
    // Owned by the window.
    HandOvers(host::FileSystem& host, MainWindow& window);

    // The window has shown: the command line's image goes in, then the one that waited for
    // the settings to load. Until now hand-overs only waited.
    void Open(const std::optional<std::string>& commandLineImage);
    void Receive(const std::optional<std::string>& image);

private:
    void Put(const std::string& nativePath);
    void PutWaiting();
    void BringWindowForward();

    host::FileSystem& host_;
    MainWindow& window_;
    std::optional<std::string> waiting_;
    bool open_ = false;
    bool putting_ = false;
    QTimer* retry_;  // a child of this object
};

}  // namespace cartivo::ui
