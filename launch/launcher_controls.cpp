// SPDX-License-Identifier: GPL-3.0-or-later
#include "launch/launcher_controls.h"

namespace cartivo::launch {

LaunchSettings ReadControls(const LauncherControls& controls) {
    LaunchSettings settings;
    settings.emulatorPath = controls.EmulatorPath();
    settings.language = controls.Language();
    settings.frames = controls.Frames();
    settings.noSound = controls.Check(CheckBox::NoSound);
    settings.z80On = controls.Check(CheckBox::Z80On);
    settings.windowTop = controls.WindowTop();
    settings.windowLeft = controls.WindowLeft();
    settings.zipSupport = controls.Check(CheckBox::ZipSupport);
    settings.fakeZ80 = controls.Check(CheckBox::FakeZ80);
    settings.joypad = controls.Check(CheckBox::Joypad);
    return settings;
}

}  // namespace cartivo::launch
