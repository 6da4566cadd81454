// SPDX-License-Identifier: GPL-3.0-or-later
// Who else could have written a file on Windows under Wine: its owner and the access lists of
// the file and the folders on the way, as the settings file's check reads them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <string>

#include "host/windows/foreign_control.h"
#include "tests/host/windows_access.h"

namespace cartivo::host {
namespace {

namespace fs = std::filesystem;

// Runs ForeignControlOf over a table of access settings and compares its answer with the expected
// text. Each case gets a numbered folder of its own with a fresh SETTINGS.INI, has its make
// function change the access lists, and then asks about the file. An empty answer means that
// nobody else could have written it; otherwise the answer names the path and who has the access.
class WindowsForeignControl : public ::testing::Test {
protected:
    WindowsForeignControl() {
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    ~WindowsForeignControl() override {
        std::error_code error;
        fs::remove_all(folder_, error);
    }

    fs::path folder_ = L"C:\\CvForeign";
};

TEST_F(WindowsForeignControl, AnotherWriterOfTheFileOrItsFolderIsNamed) {
    struct Case {
        const char* what;
        std::function<void(const fs::path& folder, const fs::path& file)> make;
        const char* says;  // nothing: no one else could write it
        // False for a case whose expected answer does not hold on Wine; it is then skipped there
        // but still run on Windows.
        bool wineShows = true;
    };
    const Case cases[] = {
        {"the user's own file", [](const fs::path&, const fs::path&) {}, nullptr},
        {"a file that everybody may read",
         [](const fs::path&, const fs::path& file) {
             EXPECT_TRUE(test::AllowEveryone(file, FILE_GENERIC_READ));
         },
         nullptr},
        {"a file that everybody may write",
         [](const fs::path&, const fs::path& file) {
             EXPECT_TRUE(test::AllowEveryone(file, FILE_GENERIC_WRITE));
         },
         "other users may write into C:\\CvForeign\\F3\\SETTINGS.INI (Everyone)"},
        {"in a folder where everybody may make files",
         [](const fs::path& folder, const fs::path&) {
             EXPECT_TRUE(test::AllowEveryone(folder, FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY));
         },
         nullptr, false},
        {"in a folder where everybody may replace what it holds",
         [](const fs::path& folder, const fs::path&) {
             // Full access includes FILE_DELETE_CHILD, which lets others delete what the folder
             // holds whatever the access list of the file says. The case before grants only the
             // making of new entries, which cannot replace an existing file.
             EXPECT_TRUE(test::AllowEveryone(folder, FILE_ALL_ACCESS));
         },
         "other users may replace what C:\\CvForeign\\F5 holds (Everyone) and so put another "
         "folder in its place"},
    };
    int number = 0;
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        if (!each.wineShows && test::OnWine()) {
            std::cout << "[ SKIPPED  ] " << each.what
                      << ": on Wine a folder that others may make files in is one they may "
                         "empty\n";
            // A skipped case still uses up its number, because the expected texts contain it: the
            // fifth case must run in F5 even when the fourth was skipped.
            ++number;
            continue;
        }
        const fs::path folder = folder_ / ("F" + std::to_string(++number));
        fs::create_directories(folder);
        std::ofstream(folder / "SETTINGS.INI") << "x";
        each.make(folder, folder / "SETTINGS.INI");
        const std::optional<std::string> problem =
            ForeignControlOf((folder / "SETTINGS.INI").wstring());
        if (each.says) {
            // Stops the test on an empty answer, since the next line reads the value.
            ASSERT_TRUE(problem);
            EXPECT_EQ(*problem, each.says);
        } else {
            EXPECT_FALSE(problem) << *problem;
        }
    }
    EXPECT_FALSE(ForeignControlOf(L"C:\\CvForeign\\NONE.INI")) << "no file, nothing to trust";
}

}  // namespace
}  // namespace cartivo::host
