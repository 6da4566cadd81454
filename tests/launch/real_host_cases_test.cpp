// SPDX-License-Identifier: GPL-3.0-or-later
// The launch cases that hold on every host, on the real host of this build: Linux's, or
// Windows' under Wine.
#include "tests/launch/launcher_fixture.h"
#include "tests/launch/packed_image_cases.h"
#include "tests/launch/run_cases.h"
#include "tests/launch/startup_cases.h"

namespace cartivo::test {
namespace {

INSTANTIATE_TYPED_TEST_SUITE_P(RealHost, StartupCases, RealLauncher);
INSTANTIATE_TYPED_TEST_SUITE_P(RealHost, RunCases, RealLauncher);
INSTANTIATE_TYPED_TEST_SUITE_P(RealHost, PackedImageCases, RealLauncher);

}  // namespace
}  // namespace cartivo::test
