// SPDX-License-Identifier: GPL-3.0-or-later
// What every host's channel between starts does, whatever it is made of: a Unix socket on
// Linux, a named pipe on Windows.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <system_error>
#include <thread>

#include "host/host_error.h"
#include "host/local_channel.h"
#include "tests/host/channel_steps.h"

namespace cartivo::host {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class LocalChannelContract : public ::testing::Test {
protected:
    LocalChannelContract() {
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    ~LocalChannelContract() override {
        std::error_code error;
        fs::remove_all(folder_, error);
    }

    // Its own, for cases run side by side, and by other builds on the machine.
    fs::path folder_ =
        fs::temp_directory_path() / ("cartivo-channel-" + std::to_string(std::random_device{}()));
    std::string path_ = (folder_ / "cartivo-test.socket").string();
};

TEST_F(LocalChannelContract, AMessageGoesOverAndItsAnswerComesBack) {
    ChannelListener listener(path_);
    std::optional<ChannelEnd> asker = ConnectToChannel(path_, 1s);
    ASSERT_TRUE(asker);
    const std::string message(200000, 'x');  // more than one socket's or pipe's buffer holds
    std::optional<ChannelEnd> answerer;
    std::string received;
    std::thread sender([&] { EXPECT_TRUE(asker->WriteAll(message, 5s)); });
    ASSERT_TRUE(WaitUntilAccepted(listener, answerer));
    while (received.size() < message.size() && answerer->WaitReadable(5s))
        ASSERT_TRUE(answerer->ReadAvailable(received, message.size()));
    sender.join();
    EXPECT_EQ(received, message);
    std::string nothing;
    EXPECT_TRUE(answerer->ReadAvailable(nothing, 16)) << "still open, only nothing yet";
    EXPECT_TRUE(nothing.empty());

    ASSERT_TRUE(answerer->WriteAll("k", 1s));
    answerer.reset();  // closed: the asker reads the answer, then the end
    std::string answer;
    ASSERT_TRUE(asker->WaitReadable(1s));
    asker->ReadAvailable(answer, 16);
    EXPECT_EQ(answer, "k");
    EXPECT_TRUE(asker->WaitReadable(1s)) << "the end is something to read";
    EXPECT_FALSE(asker->ReadAvailable(answer, 16)) << "the other end has closed";
    EXPECT_EQ(answer, "k");
}

TEST_F(LocalChannelContract, NothingComesWithinTheLimitWhenTheOtherEndIsSilent) {
    ChannelListener listener(path_);
    std::optional<ChannelEnd> asker = ConnectToChannel(path_, 1s);
    ASSERT_TRUE(asker);
    EXPECT_FALSE(asker->WaitReadable(50ms));
    std::string nothing;
    EXPECT_TRUE(asker->ReadAvailable(nothing, 16)) << "still open, only nothing yet";
    EXPECT_TRUE(nothing.empty());
}

TEST_F(LocalChannelContract, NobodyListensBeforeOrAfterAListener) {
    EXPECT_FALSE(ConnectToChannel(path_, 100ms));
    {
        ChannelListener listener(path_);
        EXPECT_TRUE(ConnectToChannel(path_, 1s));
    }
    EXPECT_FALSE(ConnectToChannel(path_, 100ms));
}

// The longest path is taken; one byte more is refused by name, and nothing is made for it.
TEST_F(LocalChannelContract, APathIsTakenUpToTheLongestAndRefusedByNameBeyond) {
    const std::string fits = path_ + std::string(LongestChannelPath() - path_.size(), 'a');
    {
        ChannelListener listener(fits);
        EXPECT_TRUE(ConnectToChannel(fits, 1s));
    }
    const std::string tooLong = fits + "a";
    try {
        ChannelListener listener(tooLong);
        FAIL() << "listened on a path beyond the longest";
    } catch (const HostError& error) {
        EXPECT_EQ(error.number(), HostErrorNumber::BadFileName);
        EXPECT_NE(std::string(error.what()).find(tooLong), std::string::npos) << error.what();
    }
    std::error_code error;
    EXPECT_FALSE(fs::exists(fs::symlink_status(tooLong, error)));
    EXPECT_FALSE(ConnectToChannel(tooLong, 100ms));
}

}  // namespace
}  // namespace cartivo::host
