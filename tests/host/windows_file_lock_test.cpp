// SPDX-License-Identifier: GPL-3.0-or-later
// Lock files on Windows under Wine: LockFileEx on one open at a time, the note readable by
// those it refuses, and a file with a second name never cut short for a note.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/file_lock.h"
#include "host/host_error.h"
#include "host/windows/windows_api.h"

namespace cartivo::host {
namespace {

namespace fs = std::filesystem;

// Takes real locks with TryLockFile and reads their notes back with ReadLockNote. The fixture is
// built anew for each test and empties its folder first, so the tests share a path but no files. A
// refused lock comes back as a null pointer, while a path that cannot be a lock file throws
// HostError. A lock lasts as long as the returned HostLock, so a test keeps the pointer while the
// file must stay held.
class WindowsFileLock : public ::testing::Test {
protected:
    WindowsFileLock() {
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    ~WindowsFileLock() override {
        std::error_code error;
        fs::remove_all(folder_, error);
    }

    fs::path folder_ = L"C:\\CvLocks";
    // Initialized from folder_, so it must stay declared after it.
    fs::path lock_ = folder_ / L"CV.TMP.lock";
};

TEST_F(WindowsFileLock, OneOpenHoldsTheLockAndTheOthersReadItsNote) {
    std::unique_ptr<HostLock> first = TryLockFile(lock_, {}, std::string("C:\\A\\Cartivo.ini"));
    ASSERT_TRUE(first);
    EXPECT_FALSE(TryLockFile(lock_, {}, std::string("C:\\B\\Cartivo.ini"))) << "held";
    EXPECT_EQ(ReadLockNote(lock_), "C:\\A\\Cartivo.ini") << "one that did not get it wrote";
    first.reset();
    const std::unique_ptr<HostLock> next = TryLockFile(lock_);
    EXPECT_TRUE(next) << "the lock went with the open that held it";
    EXPECT_EQ(ReadLockNote(lock_), "C:\\A\\Cartivo.ini") << "a lock without a note writes none";
}

TEST_F(WindowsFileLock, AFileWithASecondNameIsNotCutShortForANote) {
    std::ofstream(folder_ / L"SETTINGS.INI", std::ios::binary) << "keep me";
    // The lock file is now a second name for SETTINGS.INI, so truncating it to write the note
    // would destroy the settings text too. The lock is still granted; only the note is given up.
    ASSERT_TRUE(::CreateHardLinkW(lock_.c_str(), (folder_ / L"SETTINGS.INI").c_str(), nullptr));
    const std::unique_ptr<HostLock> held = TryLockFile(lock_, {}, std::string("note"));
    EXPECT_TRUE(held);
    std::ifstream in(folder_ / L"SETTINGS.INI", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "keep me");
}

TEST_F(WindowsFileLock, AFolderIsNoLockFile) {
    fs::create_directories(lock_);
    try {
        TryLockFile(lock_);
        ADD_FAILURE() << "a folder was taken for a lock";
    } catch (const HostError& error) {
        EXPECT_EQ(error.number(), HostErrorNumber::PathFileAccessError) << error.what();
    }
}

}  // namespace
}  // namespace cartivo::host
