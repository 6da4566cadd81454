// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>

#include "launch/launcher.h"
#include "tests/support/fake_host.h"
#include "tests/support/recording_controls.h"
#include "tests/support/scripted_message_box.h"

namespace cartivo::test {

// A launcher on the fake host, with recorded boxes and controls.
class FakeLauncherTest : public ::testing::Test {
protected:
    ScriptedMessageBox boxes;
    FakeHost host{&boxes};
    RecordingControls controls;
    launch::Launcher launcher{host, host, controls};
};

}  // namespace cartivo::test
