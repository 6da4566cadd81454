// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/local_channel.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "host/host_error.h"
#include "tests/host/channel_steps.h"
#include "tests/support/file_limit.h"
#include "tests/support/temp_prefix.h"

namespace cartivo::host {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class LocalChannelTest : public ::testing::Test {
protected:
    test::TempPrefix folder_;
    std::string path_ = (folder_.path() / "cartivo-test.socket").string();
};

TEST_F(LocalChannelTest, AReaderTakesNoMoreThanItAsksForWhileMoreWaits) {
    ChannelListener listener(path_);
    std::optional<ChannelEnd> sender = ConnectToChannel(path_, 1s);
    std::optional<ChannelEnd> reader;
    ASSERT_TRUE(sender && WaitUntilAccepted(listener, reader));
    ASSERT_TRUE(sender->WriteAll(std::string(100000, 'x'), 5s));
    std::string received;
    ASSERT_TRUE(reader->WaitReadable(1s));
    EXPECT_TRUE(reader->ReadAvailable(received, 1000)) << "the sender is still there";
    EXPECT_EQ(received.size(), 1000u);
    EXPECT_TRUE(reader->ReadAvailable(received, 5000));
    EXPECT_EQ(received.size(), 6000u);
}

// With no descriptor left to take it with, a connection waits and the listener says why, so
// that a caller watching it can look away for a while instead of asking again at once.
TEST_F(LocalChannelTest, AtTheFileLimitAConnectionWaitsAndTheListenerSaysWhy) {
    ChannelListener listener(path_);
    std::optional<ChannelEnd> asker = ConnectToChannel(path_, 1s);
    ASSERT_TRUE(asker);
    std::optional<ChannelEnd> answerer;
    {
        const test::FileLimit limit = test::FileLimit::Reached();
        answerer = listener.Accept();
        EXPECT_FALSE(answerer);
        EXPECT_TRUE(listener.atLimit());
    }
    ASSERT_TRUE(WaitUntilAccepted(listener, answerer)) << "the connection waited";
    EXPECT_FALSE(listener.atLimit());
    EXPECT_FALSE(listener.Accept()) << "no other connection waits";
    EXPECT_FALSE(listener.atLimit()) << "nothing waiting is not the limit";
}

// Only a folder that is the user's alone holds the listener: in any other, somebody else
// could put a listener of theirs at its name first.
TEST_F(LocalChannelTest, OnlyAFolderOfTheUsersOwnIsPrivate) {
    const fs::path top = folder_.path();
    struct Case {
        const char* what;
        std::function<fs::path()> make;
        bool isPrivate;
    };
    const Case cases[] = {
        {"a folder of the user's, 0700",
         [&] {
             fs::create_directory(top / "own");
             fs::permissions(top / "own", fs::perms::owner_all);
             return top / "own";
         },
         true},
        {"open to others, 0777",
         [&] {
             fs::create_directory(top / "open");
             fs::permissions(top / "open", fs::perms::all);
             return top / "open";
         },
         false},
        {"open to the group, 0770",
         [&] {
             fs::create_directory(top / "group");
             fs::permissions(top / "group", fs::perms::owner_all | fs::perms::group_all);
             return top / "group";
         },
         false},
        {"a link to a folder of the user's",
         [&] {
             fs::create_directory_symlink(top / "own", top / "link");
             return top / "link";
         },
         false},
        {"a file",
         [&] {
             test::WriteFile(top / "file", "x");
             return top / "file";
         },
         false},
        {"missing", [&] { return top / "missing"; }, false},
        {"another user's, 0700",
         [&] {
             fs::create_directory(top / "theirs");
             fs::permissions(top / "theirs", fs::perms::owner_all);
             EXPECT_EQ(chown((top / "theirs").c_str(), 65534, 65534), 0);
             return top / "theirs";
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (std::string(c.what).starts_with("another user's") && geteuid() != 0)
            continue;  // only root can give a folder away
        EXPECT_EQ(IsPrivateFolder(c.make().string()), c.isPrivate);
    }
}

// Who listens and who does not is the contract's (local_channel_contract_test.cpp); here the
// file that stands for the socket.
TEST_F(LocalChannelTest, AListenerIsASocketFileThatGoesWithIt) {
    {
        ChannelListener listener(path_);
        EXPECT_TRUE(fs::is_socket(path_));
    }
    EXPECT_FALSE(fs::exists(fs::symlink_status(path_)));
}

TEST_F(LocalChannelTest, WhatAnEndedStartLeftIsReplacedAndALinkThereIsNotFollowed) {
    const fs::path target = folder_.path() / "elsewhere.txt";
    test::WriteFile(target, "kept");
    for (const char* left : {"socket", "file", "link"}) {
        SCOPED_TRACE(left);
        const std::string what(left);
        if (what == "socket") {
            // A listener of a killed start: its socket file stays behind.
            const pid_t child = fork();
            if (child == 0) {
                ChannelListener killed(path_);
                _exit(0);  // ends without its clean-up, as a killed one does
            }
            waitpid(child, nullptr, 0);
            ASSERT_TRUE(fs::is_socket(path_));
        } else if (what == "file") {
            test::WriteFile(path_, "stale");
        } else {
            fs::create_symlink(target, path_);
        }
        ChannelListener listener(path_);
        EXPECT_TRUE(fs::is_socket(fs::symlink_status(path_)));
        EXPECT_TRUE(ConnectToChannel(path_, 1s));
        EXPECT_EQ(test::ReadFile(target), "kept");
    }
}

TEST_F(LocalChannelTest, TheSocketIsTheUsersAloneWhateverTheUmask) {
    const mode_t previous = umask(0);
    {
        ChannelListener listener(path_);
        struct stat made {};
        ASSERT_EQ(lstat(path_.c_str(), &made), 0);
        EXPECT_EQ(made.st_mode & 0777, 0600u);
    }
    umask(previous);
}

// Another user on the machine never gets through, even where the socket's mode would let
// them: the listener looks at who is on the other end.
TEST_F(LocalChannelTest, AnotherUsersConnectionIsClosedUnread) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to be another user";
    ChannelListener listener(path_);
    ASSERT_EQ(chmod(folder_.path().c_str(), 0755), 0);
    ASSERT_EQ(chmod(path_.c_str(), 0666), 0);
    const pid_t child = fork();
    if (child == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(2);
        std::optional<ChannelEnd> stranger = ConnectToChannel(path_, 1s);
        if (!stranger)
            _exit(3);
        stranger->WriteAll("intruder", 1s);
        // The listener closes it: the stranger reads the end, never an answer.
        std::string answer;
        const bool closed = stranger->WaitReadable(5s) && !stranger->ReadAvailable(answer, 16);
        _exit(closed && answer.empty() ? 0 : 4);
    }
    // Whatever the listener is offered while the stranger tries, it hands on nothing.
    bool handedOn = false;
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) {
        handedOn = handedOn || listener.Accept().has_value();
        std::this_thread::sleep_for(10ms);
    }
    handedOn = handedOn || listener.Accept().has_value();
    EXPECT_FALSE(handedOn) << "the stranger's connection was handed on";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

}  // namespace
}  // namespace cartivo::host
