// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "launch/launch_settings.h"

namespace cartivo::launch {

// What the launch logic needs of the main window: its controls' values, read and written as
// a user would, so that each write runs the window's own handlers.
class LauncherControls {
public:
    virtual ~LauncherControls() = default;

    virtual std::string EmulatorPath() const = 0;
    virtual void SetEmulatorPath(const std::string& path) = 0;
    virtual std::string ImagePath() const = 0;
    virtual std::string Language() const = 0;
    virtual void SetLanguage(const std::string& language) = 0;
    virtual int Frames() const = 0;
    virtual void SetFrames(int frames) = 0;
    virtual bool Check(CheckBox box) const = 0;
    virtual void SetCheck(CheckBox box, bool ticked) = 0;
    virtual float WindowTop() const = 0;
    virtual float WindowLeft() const = 0;
    virtual void SetWindowPosition(float top, float left) = 0;

    // Shows the emulator selector without waiting; a window without one does nothing.
    virtual void ShowEmulatorSelector() = 0;
    // While the unpacker runs the window shows that it is busy.
    virtual void SetBusy(bool busy) = 0;
};

// Every value from its control.
LaunchSettings ReadControls(const LauncherControls& controls);
// Every value onto its control, in the settings file's order, but the emulator path: start-up
// shows that before it looks for the emulator.
void ShowSettings(const LaunchSettings& settings, LauncherControls& controls);

}  // namespace cartivo::launch
