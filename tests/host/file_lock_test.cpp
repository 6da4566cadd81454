// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/file_lock.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "host/host_error.h"
#include "tests/support/temp_prefix.h"
#include "tests/support/watchdog.h"

namespace cartivo::host {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Takes and drops real locks on a file in a temporary folder and checks what another open may do
// meanwhile. TryLockFile gives an object that holds the lock as long as it lives, null when
// another open has it, and throws a HostError when something other than an ordinary file stands at
// the path. ReadLockNote reads what the holder left there, or nullopt. The fixture gives each test
// a fresh folder, so the lock file does not exist at the start.
class FileLockTest : public ::testing::Test {
protected:
    test::TempPrefix folder_;
    // Built from folder_, so it has to stay declared after it: members are initialised in the
    // order of their declaration.
    fs::path lock_ = folder_.path() / "CV.TMP.lock";
};

TEST_F(FileLockTest, AnOrdinaryFileIsMadeAndLockedByOneOpenAtATime) {
    std::unique_ptr<HostLock> first = TryLockFile(lock_);
    ASSERT_TRUE(first);
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(lock_)));
    EXPECT_FALSE(TryLockFile(lock_)) << "another open took the lock that is held";
    // Destroying the object is what releases the lock. Both attempts come from one process, so the
    // lock must tell opens apart, not processes.
    first.reset();
    EXPECT_TRUE(TryLockFile(lock_)) << "the lock went with the open that held it";
}

// The holder leaves its note for the others, in place of the last holder's; they read it
// while it holds the lock. A lock without a note, and one whose file has another name too,
// write nothing.
TEST_F(FileLockTest, TheHolderLeavesItsNoteForTheOthers) {
    EXPECT_EQ(ReadLockNote(lock_), std::nullopt) << "no file yet";
    {
        const std::unique_ptr<HostLock> first =
            TryLockFile(lock_, {}, std::string("/home/user/a long folder/Cartivo.ini"));
        ASSERT_TRUE(first);
        EXPECT_EQ(ReadLockNote(lock_), "/home/user/a long folder/Cartivo.ini");
    }
    {
        // This note is shorter than the one before it, so a write that did not cut the file first
        // would leave the old tail behind and fail the reading below.
        const std::unique_ptr<HostLock> next =
            TryLockFile(lock_, {}, std::string("/b/Cartivo.ini"));
        ASSERT_TRUE(next);
        // An attempt that loses must not have emptied or changed the file on its way to finding
        // the lock taken.
        EXPECT_FALSE(TryLockFile(lock_, {}, std::string("/c/Cartivo.ini"))) << "held";
        EXPECT_EQ(ReadLockNote(lock_), "/b/Cartivo.ini") << "one that did not get it wrote";
    }
    {
        // An empty note is still a note: it clears the last one and reads back as nullopt. Leaving
        // the argument out, as further below, keeps the contents instead.
        const std::unique_ptr<HostLock> empty = TryLockFile(lock_, {}, std::string());
        EXPECT_EQ(ReadLockNote(lock_), std::nullopt) << "the last holder's note stayed";
    }
    test::WriteFile(lock_, "kept");
    EXPECT_TRUE(TryLockFile(lock_));
    EXPECT_EQ(test::ReadFile(lock_), "kept") << "a lock without a note wrote";

    const fs::path other = folder_.path() / "other.txt";
    fs::remove(lock_);
    test::WriteFile(other, "another file's");
    // Both names now lead to the same file, so a note written through the lock's name would
    // overwrite the contents of other.txt. The lock itself is still granted.
    fs::create_hard_link(other, lock_);
    EXPECT_TRUE(TryLockFile(lock_, {}, std::string("/b/Cartivo.ini")));
    EXPECT_EQ(test::ReadFile(other), "another file's");
}

// Whatever else stands at the lock's name is named with what it is, without waiting (a FIFO
// would keep an open waiting for a writer), and is left as it was; no note is read from it.
TEST_F(FileLockTest, AnythingButAnOrdinaryFileIsRefusedAtOnceByName) {
    const fs::path target = folder_.path() / "elsewhere.lock";
    test::WriteFile(target, "kept");
    // Kept outside the cases so that the socket stays open until its checks are done; it goes back
    // to -1 after closing, so later cases do not close it again.
    int listening = -1;
    struct Case {
        const char* what;
        std::function<bool()> make;  // false when this machine cannot make it
        const char* said;
        std::function<bool(const fs::file_status&)> kept;
    };
    const Case cases[] = {
        {"a FIFO", [&] { return ::mkfifo(lock_.c_str(), 0600) == 0; }, "a named pipe (FIFO)",
         [](const fs::file_status& s) { return fs::is_fifo(s); }},
        {"a socket",
         [&] {
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             std::strncpy(address.sun_path, lock_.c_str(), sizeof address.sun_path - 1);
             listening = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
             return ::bind(listening, reinterpret_cast<const sockaddr*>(&address),
                           sizeof address) == 0;
         },
         "a socket", [](const fs::file_status& s) { return fs::is_socket(s); }},
        {"a device", [&] { return ::mknod(lock_.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0; },
         "a device", [](const fs::file_status& s) { return fs::is_character_file(s); }},
        {"a folder", [&] { return fs::create_directory(lock_); }, "a folder",
         [](const fs::file_status& s) { return fs::is_directory(s); }},
        {"a link to an ordinary file",
         [&] {
             fs::create_symlink(target, lock_);
             return true;
         },
         "a symbolic link", [](const fs::file_status& s) { return fs::is_symlink(s); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the device may fail to be made; with another kind the expectation below fails and
        // shows the system's reason.
        if (!c.make()) {
            // Making a device needs root.
            EXPECT_EQ(std::string(c.what), "a device") << std::strerror(errno);
            continue;
        }
        {
            // The watchdog's scope takes in the note's reading as well as the locking, since
            // either could wait on a FIFO.
            const test::Watchdog watchdog(std::string("Locking ") + c.what, 30s);
            try {
                TryLockFile(lock_);
                // Even a null result ends here as a failure: "held by another" would be the wrong
                // answer for a path that can never be locked.
                ADD_FAILURE() << "locked " << c.what;
            } catch (const HostError& error) {
                EXPECT_EQ(error.number(), HostErrorNumber::PathFileAccessError);
                EXPECT_EQ(std::string(error.what()), "Cannot use the lock file " + lock_.string() +
                                                         ": it is " + c.said +
                                                         ", not an ordinary file.");
            }
            EXPECT_EQ(ReadLockNote(lock_), std::nullopt) << "a note was read from " << c.what;
        }
        // symlink_status looks at the name itself, so a link is seen as a link and not as its
        // target.
        EXPECT_TRUE(c.kept(fs::symlink_status(lock_)));
        EXPECT_EQ(test::ReadFile(target), "kept");
        if (listening >= 0)
            ::close(std::exchange(listening, -1));
        // Removes a link and not its target, and an empty folder too, so the name is free for the
        // next case.
        fs::remove(lock_);
    }
}

}  // namespace
}  // namespace cartivo::host
