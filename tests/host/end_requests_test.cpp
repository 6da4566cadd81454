// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/end_requests.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>

namespace cartivo::host {
namespace {

bool Readable(const EndRequests& requests) {
    pollfd watched{static_cast<int>(requests.handle()), POLLIN, 0};
    return ::poll(&watched, 1, 0) == 1;
}

// Each test runs in a process of its own, so a signal held back here stays with it.
class EndRequestsTest : public ::testing::TestWithParam<int> {};

TEST_P(EndRequestsTest, ARequestWaitsUntilTakenAndEndsNothing) {
    EndRequests requests;
    EXPECT_FALSE(Readable(requests));
    EXPECT_FALSE(requests.Take());
    // Two in a row are one request; the process lives on through both.
    ASSERT_EQ(::raise(GetParam()), 0);
    ASSERT_EQ(::raise(GetParam()), 0);
    EXPECT_TRUE(Readable(requests));
    EXPECT_TRUE(requests.Take());
    EXPECT_FALSE(Readable(requests));
    EXPECT_FALSE(requests.Take());
}

INSTANTIATE_TEST_SUITE_P(TermAndHangUp, EndRequestsTest, ::testing::Values(SIGTERM, SIGHUP),
                         [](const auto& instance) {
                             return instance.param == SIGTERM ? "SIGTERM" : "SIGHUP";
                         });

TEST(EndRequestsIgnored, AHangUpThatTheStarterIgnoredStaysIgnored) {
    ASSERT_NE(::signal(SIGHUP, SIG_IGN), SIG_ERR);
    EndRequests requests;
    ASSERT_EQ(::raise(SIGHUP), 0);
    EXPECT_FALSE(requests.Take());
    ASSERT_EQ(::raise(SIGTERM), 0);
    EXPECT_TRUE(requests.Take());
}

}  // namespace
}  // namespace cartivo::host
