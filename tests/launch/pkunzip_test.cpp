/*
 * Unpacks small archives built by each test and checks what ends up in C:\OUT. Where exit code and
 * error text matter, Unpack starts the program as a host task and waits for its end; the size
 * limit and the stop request are tested by calling pkunzip::UnpackArchive directly, since they are
 * arguments of that function. Both ways write to the same folder, which the fixture creates before
 * the test body runs.
 */
#include <sys/stat.h>

#include <filesystem>
#include <set>

#include "launcher_fixture.h"
#include "unpack.h"
#include "zip_files.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace cartivo::testing {
namespace {

class PkunzipTest : public LauncherTest {
protected:
    // Member initialisers run before this body, so out is already set. Written needs the folder to
    // exist, as directory_iterator throws on a missing one.
    PkunzipTest() { fs::create_directories(out); }

    // Runs the real unpacker by its DOS name, as the launcher does.
    host::TaskEnd Unpack(const std::string& archive, const std::string& destination = "C:\\OUT") {
        const int task =
            host.StartProgram("PKUNZIP " + archive + " " + destination,
                              host::WindowStyle::Minimized, host::ErrorOutput::Capture);
        auto end = host.WaitForTask(task, 30s);
        EXPECT_TRUE(end);
        // A task still running after 30 seconds fails the EXPECT above, and -1 stands for its exit
        // code so that no empty optional is read.
        return end.value_or(host::TaskEnd{-1, ""});
    }

    std::set<std::string> Written() const {
        std::set<std::string> names;
        // Only one level is listed, so a folder made by the unpacker would show up as an extra
        // name.
        for (const auto& entry : fs::directory_iterator(out)) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }

    fs::path roms = prefix.driveC() / "ROMS";
    fs::path out = prefix.driveC() / "OUT";
};

TEST_F(PkunzipTest, WritesEveryFileFlatUnderAnUpperCaseDosName) {
    // Folders are dropped, names cut to eight characters, and blanks or inner dots turned to
    // underscores. a.bin and sub/A.BIN meet as A.BIN, so the later one becomes A~1.BIN.
    MakeZipWithTool(roms / "SET.ZIP", {{"roms/Sonic The Hedgehog.bin", "sonic"},
                                       {"a.bin", "first"},
                                       {"sub/A.BIN", "second"},
                                       {"readme.txt", "read me"},
                                       {"x.tar.gz", "gz"},
                                       {"caf\xC3\xA9.md", "accent"}});
    const host::TaskEnd end = Unpack("C:\\ROMS\\SET.ZIP");
    EXPECT_EQ(end.exitCode, 0) << end.errorOutput;
    EXPECT_EQ(Written(), (std::set<std::string>{"SONIC_TH.BIN", "A.BIN", "A~1.BIN", "README.TXT",
                                                "X_TAR.GZ", "CAF_.MD"}));
    EXPECT_EQ(ReadFile(out / "SONIC_TH.BIN"), "sonic");
    struct stat info {};
    ASSERT_EQ(stat((out / "A.BIN").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0644u);
}

TEST_F(PkunzipTest, AnArchivePathWithBlanksIsTakenWhole) {
    MakeZipWithTool(prefix.driveC() / "MY ROMS" / "GAME.ZIP", {{"game.smd", "x"}});
    EXPECT_EQ(Unpack("C:\\MY ROMS\\GAME.ZIP").exitCode, 0);
    EXPECT_EQ(Written(), std::set<std::string>{"GAME.SMD"});
}

TEST_F(PkunzipTest, NothingIsWrittenOutsideTheFolder) {
    const fs::path outside = prefix.path() / "outside";
    MakeRawZip(roms / "EVIL.ZIP", {{"../escape.bin", "up"},
                                   {(outside / "absolute.bin").string(), "abs"},
                                   {"link.bin", "/etc/passwd", true},
                                   {"dir/../../../dots.md", "dots"},
                                   {"ok.smd", "fine"}});
    const host::TaskEnd end = Unpack("C:\\ROMS\\EVIL.ZIP");
    EXPECT_EQ(end.exitCode, 0) << end.errorOutput;
    // Each path shrinks to its last part, so dir/../../../dots.md lands as DOTS.MD. The link entry
    // alone is left out, and the exit code is still 0.
    EXPECT_EQ(Written(),
              (std::set<std::string>{"ESCAPE.BIN", "ABSOLUTE.BIN", "DOTS.MD", "OK.SMD"}));
    EXPECT_FALSE(fs::exists(prefix.driveC() / "escape.bin"));
    EXPECT_FALSE(fs::exists(outside));
    EXPECT_FALSE(fs::is_symlink(out / "LINK.BIN"));
}

TEST_F(PkunzipTest, ABadArchiveFailsWholeWithOneLineAndLeavesNothing) {
    MakeZipWithTool(roms / "GOOD.ZIP", {{"a.bin", std::string(4000, 'A')}});
    // zip stores this repetitive image deflated; damage the middle of its data.
    std::string bytes = ReadFile(roms / "GOOD.ZIP");
    // XOR with a nonzero value changes the byte whatever it held.
    bytes[bytes.size() / 3] ^= 0x55;
    WriteFile(roms / "BAD.ZIP", bytes);
    WriteFile(roms / "TEXT.ZIP", "this is no archive");
    // A file that was there before must outlive each failure.
    WriteFile(out / "KEEP.TXT", "kept");
    for (const char* archive : {"C:\\ROMS\\BAD.ZIP", "C:\\ROMS\\TEXT.ZIP", "C:\\ROMS\\NONE.ZIP"}) {
        const host::TaskEnd end = Unpack(archive);
        EXPECT_NE(end.exitCode, 0) << archive;
        EXPECT_EQ(end.errorOutput.rfind("pkunzip: ", 0), 0u) << end.errorOutput;
        EXPECT_EQ(std::count(end.errorOutput.begin(), end.errorOutput.end(), '\n'), 1)
            << end.errorOutput;
        EXPECT_EQ(Written(), std::set<std::string>{"KEEP.TXT"}) << archive;
    }
}

TEST_F(PkunzipTest, ATotalBeyondTheLimitIsRefused) {
    MakeZipWithTool(roms / "BIG.ZIP",
                    {{"small.bin", "tiny"}, {"large.bin", std::string(5000, 'x')}});
    // 4 + 5000 bytes exceed 4096 but fit in 8192. small.bin would fit alone, so the empty folder
    // shows that nothing is kept from a refused archive.
    EXPECT_THROW(pkunzip::UnpackArchive(roms / "BIG.ZIP", out, 4096), pkunzip::UnpackFailure);
    EXPECT_TRUE(Written().empty());
    EXPECT_EQ(pkunzip::UnpackArchive(roms / "BIG.ZIP", out, 8192).size(), 2u);
}

TEST_F(PkunzipTest, AStopRequestLeavesTheFolderAsItWas) {
    MakeZipWithTool(roms / "GAME.ZIP", {{"a.bin", "first"}, {"b.bin", "second"}});
    int checks = 0;
    // The first two checks return false and the third true, so unpacking is let past two checks
    // before it must stop.
    EXPECT_THROW(pkunzip::UnpackArchive(roms / "GAME.ZIP", out, pkunzip::kTotalSizeLimit,
                                        [&] { return ++checks > 2; }),
                 pkunzip::UnpackFailure);
    EXPECT_TRUE(fs::is_empty(out)) << "no staging folder and no file is left";
}

}  // namespace
}  // namespace cartivo::testing
