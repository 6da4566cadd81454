// SPDX-License-Identifier: GPL-3.0-or-later
#include "launch/launcher_controls.h"

#include "launch/options.h"

namespace cartivo::launch {

// Walks the option table and lets each row's member pointers say which control to read and which
// field to fill, so another text or position row needs no change here.
LaunchSettings ReadControls(const LauncherControls& controls) {
    LaunchSettings settings;
    for (const Option& option : kOptions) {
        VisitKind(
            option,
            [&](const TextOption& text) { settings.*text.member = (controls.*text.read)(); },
            [&](const FramesOption&) { settings.frames = controls.Frames(); },
            [&](const PositionOption& position) {
                settings.*position.member = (controls.*position.read)();
            },
            [&](const CheckOption& check) {
                settings.checks.Set(check.box, controls.Check(check.box));
            });
    }
    return settings;
}

void ShowSettings(const LaunchSettings& settings, LauncherControls& controls) {
    for (const Option& option : kOptions) {
        VisitKind(
            option,
            [&](const TextOption& text) {
                // The emulator path's row has a null pointer here, and calling through it would be
                // undefined.
                if (text.show)
                    (controls.*text.show)(settings.*text.member);
            },
            [&](const FramesOption&) { controls.SetFrames(settings.frames); },
            [&](const PositionOption& position) {
                // The top and left rows share one setter. The top row is passed over, and the left
                // row sends both values at once, so they come from the settings and not from the
                // row's own member.
                if (position.placesWindow)
                    controls.SetWindowPosition(settings.windowTop, settings.windowLeft);
            },
            [&](const CheckOption& check) {
                controls.SetCheck(check.box, settings.checks[check.box]);
            });
    }
}

}  // namespace cartivo::launch
