// SPDX-License-Identifier: GPL-3.0-or-later
// Programs as the Windows host starts them under Wine: the command line as it was built, which
// the program splits itself, the current directory as its working folder, and its error output
// when asked for; a DOS program is refused with where DOSBox is found.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "host/host_error.h"
#include "host/host_limits.h"
#include "host/windows/windows_host.h"
#include "tests/support/windows_tree.h"

namespace cartivo::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

fs::path StandIn() {
    return BuildMachinePath(CARTIVO_PROGRAM_STAND_IN);
}

std::string ContentOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class WindowsProgramStart : public ::testing::Test {
protected:
    WindowsProgramStart() {
        fs::remove_all(folder_);
        fs::create_directories(folder_ / "Work");
        fs::copy_file(StandIn(), folder_ / "Tool.exe");
        std::ofstream(folder_ / "Tool.exe.end") << "7\n";
        // An MZ header of 66 bytes whose remainder is zero, so the offset at 0x3C points to no PE
        // header and the file counts as a DOS program.
        std::ofstream(folder_ / "OLD.COM", std::ios::binary) << "MZ" + std::string(0x40, '\0');
        host::HostSetup setup;
        setup.prefix = folder_ / "locks";
        host_ = std::make_unique<host::WindowsHost>(setup);
        host_->ChangeDrive("C:");
        host_->ChangeDirectory("C:\\CVSTART\\WORK");
    }
    ~WindowsProgramStart() override {
        // The host goes first, as its prefix lies inside the folder that is removed next.
        host_.reset();
        std::error_code error;
        fs::remove_all(folder_, error);
    }

    fs::path folder_ = L"C:\\CvStart";
    std::unique_ptr<host::WindowsHost> host_;
};

TEST_F(WindowsProgramStart, TheProgramGetsItsCommandLineAsBuiltAndTheCurrentFolder) {
    // Unescaped, the tail reads "two words" in its quotes and then back\\slash with two
    // backslashes. Splitting and rejoining the arguments on the way could lose either, so the line
    // must arrive unchanged.
    const std::string line = "C:\\CVSTART\\TOOL -x \"two words\" back\\\\slash";
    const int task = host_->StartProgram(line, host::WindowStyle::Normal,
                                         host::ErrorOutput::Capture, host::TaskFollowUp::Awaited);
    const std::optional<host::TaskEnd> end = host_->WaitForTask(task, 30s);
    ASSERT_TRUE(end);
    EXPECT_EQ(end->exitCode, 7);
    EXPECT_EQ(end->errorOutput, "standing in\r\n") << "as the program wrote it, in text mode";
    // The directory was entered as C:\CVSTART\WORK but is reported in the letter case it was
    // created with.
    EXPECT_EQ(ContentOf(folder_ / "Tool.exe.started"), line + "\nC:\\CvStart\\Work\n");
}

// A program that writes without end on its error output never fills the launcher's memory:
// its end keeps the last lines, as the box quotes them.
TEST_F(WindowsProgramStart, CapturedErrorOutputKeepsOnlyItsTail) {
    // Replaces the fixture's 7, so the program floods its error output and then ends with code 0.
    std::ofstream(folder_ / "Tool.exe.end") << "flood\n";
    const int task = host_->StartProgram("C:\\CVSTART\\TOOL", host::WindowStyle::Normal,
                                         host::ErrorOutput::Capture, host::TaskFollowUp::Awaited);
    const std::optional<host::TaskEnd> end = host_->WaitForTask(task, 60s);
    ASSERT_TRUE(end);
    EXPECT_EQ(end->exitCode, 0);
    // The exact size shows that the limit was reached; the check after it shows that the end was
    // kept and the beginning dropped.
    EXPECT_EQ(end->errorOutput.size(), host::kErrorTailBytes);
    EXPECT_TRUE(end->errorOutput.ends_with("a line of error output\r\nlast line\r\n"))
        << end->errorOutput.substr(end->errorOutput.size() - 64);
}

TEST_F(WindowsProgramStart, ErrorOutputIsLeftAloneUnlessAskedFor) {
    // Resolved against the current directory C:\CVSTART\WORK, so it leads to Tool.exe one folder
    // up, with the extension left for the host to find.
    const int task = host_->StartProgram("..\\Tool", host::WindowStyle::Minimized,
                                         host::ErrorOutput::Inherit, host::TaskFollowUp::Awaited);
    const std::optional<host::TaskEnd> end = host_->WaitForTask(task, 30s);
    ASSERT_TRUE(end);
    EXPECT_EQ(end->exitCode, 7);
    EXPECT_EQ(end->errorOutput, "");
}

TEST_F(WindowsProgramStart, AProgramIsFoundOnALongPath) {
    const wchar_t* old = _wgetenv(L"PATH");
    const std::wstring kept = old ? old : L"";
    std::wstring path;
    // The 40 missing folders take 1030 characters (10 of 25 and 30 of 26), far beyond MAX_PATH,
    // before the one entry that holds Tool.exe.
    for (int i = 0; i < 40; ++i)
        path += L"C:\\CvStart\\NoSuchFolder" + std::to_wstring(i) + L";";
    path += L"C:\\CvStart;" + kept;
    _wputenv_s(L"PATH", path.c_str());
    host_->ChangeDirectory("C:\\");
    const int task = host_->StartProgram("Tool -y", host::WindowStyle::Normal,
                                         host::ErrorOutput::Inherit, host::TaskFollowUp::Awaited);
    // Restored before the checks, because a failed ASSERT leaves the test at once. An empty value
    // removes the variable, which is right when PATH was not set before.
    _wputenv_s(L"PATH", kept.c_str());
    const std::optional<host::TaskEnd> end = host_->WaitForTask(task, 30s);
    ASSERT_TRUE(end);
    EXPECT_EQ(end->exitCode, 7);
}

TEST_F(WindowsProgramStart, ADosProgramIsRefusedWithWhereDosBoxIsFound) {
    try {
        host_->StartProgram("C:\\CVSTART\\OLD", host::WindowStyle::Normal,
                            host::ErrorOutput::Inherit, host::TaskFollowUp::Awaited);
        ADD_FAILURE() << "a DOS program was started without DOSBox";
    } catch (const host::HostError& error) {
        const std::string said = error.what();
        EXPECT_NE(said.find("OLD"), std::string::npos) << said;
        EXPECT_NE(said.find("https://www.dosbox.com/"), std::string::npos) << said;
    }
    // The refused start must leave no task behind.
    EXPECT_EQ(host_->TaskCount(), 0u);
}

}  // namespace
}  // namespace cartivo::test
