// SPDX-License-Identifier: GPL-3.0-or-later
// The unpacker's file layer on Windows under Wine: new files only where no name is, moves that
// never replace, a staging folder of a name of its own, and folders held while written into.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/unpack_files.h"
#include "host/unpack_staging.h"

namespace cartivo::host {
namespace {

namespace fs = std::filesystem;

// Exercises NewFile, MoveWithoutReplacing, MakeUniqueFolder, NamesIn and HeldFolder on a real
// folder that is emptied before each test. Failures are checked as errno values such as EEXIST and
// ENOENT, whether they are returned, passed out through a parameter or kept in the object. After a
// refusal the tests also look at the disk, so a call that reports an error but still changes
// something is caught.
std::string ContentOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class WindowsUnpackFiles : public ::testing::Test {
protected:
    WindowsUnpackFiles() {
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    ~WindowsUnpackFiles() override {
        std::error_code error;
        fs::remove_all(folder_, error);
    }

    fs::path folder_ = L"C:\\CvUnpack";
};

TEST_F(WindowsUnpackFiles, ANewFileIsMadeOnlyWhereNoNameIsAndMovesNeverReplace) {
    NewFile first;
    ASSERT_EQ(first.Create(folder_ / L"GAME.BIN"), 0);
    EXPECT_EQ(first.Write("game"), 0);
    // Closed before its content is read back, so that what was written has reached the file.
    EXPECT_EQ(first.Close(), 0);
    NewFile second;
    EXPECT_EQ(second.Create(folder_ / L"game.bin"), EEXIST) << "letter case names one file";
    EXPECT_EQ(second.Create(folder_ / L"NONE" / L"X.BIN"), ENOENT);
    EXPECT_EQ(ContentOf(folder_ / L"GAME.BIN"), "game");

    std::ofstream(folder_ / L"OTHER.BIN") << "other";
    EXPECT_EQ(MoveWithoutReplacing(folder_ / L"OTHER.BIN", folder_ / L"GAME.BIN"), EEXIST);
    EXPECT_EQ(ContentOf(folder_ / L"GAME.BIN"), "game") << "nothing was replaced";
    EXPECT_EQ(MoveWithoutReplacing(folder_ / L"OTHER.BIN", folder_ / L"MOVED.BIN"), 0);
    EXPECT_EQ(ContentOf(folder_ / L"MOVED.BIN"), "other");
    EXPECT_FALSE(fs::exists(folder_ / L"OTHER.BIN"));
}

TEST_F(WindowsUnpackFiles, AStagingFolderHasANameOfItsOwnAndIsListed) {
    // Starts at -1 so that the 0 checked below can only come from the call.
    int error = -1;
    const fs::path staging = MakeUniqueFolder(folder_, kStagingTemplate, error);
    ASSERT_EQ(error, 0);
    EXPECT_TRUE(fs::is_directory(staging));
    EXPECT_TRUE(IsStagingName(staging.filename().string())) << staging;
    const fs::path another = MakeUniqueFolder(folder_, kStagingTemplate, error);
    EXPECT_NE(staging, another);

    std::error_code listed;
    std::vector<std::string> names = NamesIn(folder_, listed);
    std::sort(names.begin(), names.end());
    std::vector<std::string> expected = {staging.filename().string(), another.filename().string()};
    // Directory order is not guaranteed, and neither is that of the unique names, so both lists
    // are sorted. Comparing them whole also shows that NamesIn adds no dot entries and gives bare
    // names without the folder.
    std::sort(expected.begin(), expected.end());
    EXPECT_FALSE(listed);
    EXPECT_EQ(names, expected);
    NamesIn(folder_ / L"NONE", listed);
    // The raw value is compared, so the Windows code 3 for a missing path would not pass for
    // ENOENT, which is 2.
    EXPECT_EQ(listed.value(), ENOENT);

    EXPECT_TRUE(MakeUniqueFolder(folder_ / L"NONE", kStagingTemplate, error).empty());
    EXPECT_EQ(error, ENOENT);
}

TEST_F(WindowsUnpackFiles, AHeldFolderKeepsItsNameAndAFileIsNoFolder) {
    {
        // The hold lasts until the end of this block, so the move must be tried inside it.
        const HeldFolder held(folder_);
        EXPECT_EQ(held.error(), 0);
        EXPECT_EQ(held.path(), folder_);
        EXPECT_NE(MoveWithoutReplacing(folder_, L"C:\\CvUnpackMoved"), 0)
            << "the held folder cannot be moved away";
        EXPECT_TRUE(fs::is_directory(folder_));
    }
    std::ofstream(folder_ / L"FILE.BIN") << "f";
    const HeldFolder file(folder_ / L"FILE.BIN");
    // Opening a plain file must fail as not being a folder, and isLink must stay false so that the
    // two refusals can be told apart.
    EXPECT_EQ(file.error(), ENOTDIR);
    EXPECT_FALSE(file.isLink());
    const HeldFolder none(folder_ / L"NONE");
    EXPECT_EQ(none.error(), ENOENT);
    EXPECT_EQ(UnpackPaths().NativeName("C:\\CvUnpack\\X.BIN"), fs::path(L"C:\\CvUnpack\\X.BIN"));
}

}  // namespace
}  // namespace cartivo::host
