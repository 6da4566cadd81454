// SPDX-License-Identifier: GPL-3.0-or-later
// The console's requests to end, held back for the event loop under Wine.
#include <gtest/gtest.h>

#include "host/end_requests.h"
#include "host/windows/windows_api.h"

namespace cartivo::host {
namespace {

TEST(WindowsEndRequests, ABreakIsHeldForTheEventLoopToTake) {
    EndRequests requests;
    const HANDLE event = reinterpret_cast<HANDLE>(requests.handle());
    EXPECT_FALSE(requests.Take()) << "nothing asked yet";
    EXPECT_EQ(::WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    // A test run with its output into a pipe has no console to send the break in: it gets
    // one of its own.
    if (!::GetConsoleWindow())
        ::AllocConsole();
    if (!::GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, 0))
        GTEST_SKIP() << "no console to send a break in: error " << ::GetLastError();
    ASSERT_EQ(::WaitForSingleObject(event, 10000), static_cast<DWORD>(WAIT_OBJECT_0))
        << "the break reached the event";
    EXPECT_TRUE(requests.Take());
    EXPECT_FALSE(requests.Take()) << "taken once";
    EXPECT_EQ(::WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_TIMEOUT));
}

}  // namespace
}  // namespace cartivo::host
