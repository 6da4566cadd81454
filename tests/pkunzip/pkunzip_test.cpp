// SPDX-License-Identifier: GPL-3.0-or-later
#include <sys/mount.h>
#include <sys/stat.h>

#include <gtest/gtest.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>

#include "host/dos_name.h"
#include "host/dos_path.h"
#include "host/host_setup.h"
#include "pkunzip/arguments.h"
#include "pkunzip/entry_names.h"
#include "pkunzip/unpack.h"
#include "tests/support/temp_prefix.h"
#include "tests/support/zip_files.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace cartivo::test {
namespace {

// The real unpacker, started through the real host in a temporary prefix.
class PkunzipTest : public ::testing::Test {
protected:
    // The members are ready before this body runs, so the out folder is there for each test and
    // for the direct calls of UnpackArchive.
    PkunzipTest() { fs::create_directories(out); }

    // Runs the real unpacker by its DOS name, as the launcher does.
    host::TaskEnd Unpack(const std::string& archive, const std::string& destination = "C:\\OUT") {
        // The parts are joined with single blanks and no quotes. An archive path with blanks
        // therefore reaches the program in several words, and the program has to put them together
        // again.
        const int task = host.StartProgram("PKUNZIP " + archive + " " + destination,
                                           host::WindowStyle::Minimized, host::ErrorOutput::Capture,
                                           host::TaskFollowUp::Awaited);
        auto end = host.WaitForTask(task, 30s);
        EXPECT_TRUE(end);
        // A task that did not end in time has already failed the check above. The exit code -1
        // lets the test go on without reading an empty optional.
        return end.value_or(host::TaskEnd{-1, 0, ""});
    }

    // Lists the top level of the out folder with names as they are on disk, letter case included.
    // Folders count as well, so a staging folder left behind would show up in the comparisons.
    std::set<std::string> Written() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(out)) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }

    // The order of these members matters. The host is made from the prefix, the reference is bound
    // to that host, and both paths come from the prefix. Destruction runs the other way, so the
    // host is gone before the prefix.
    TempPrefix prefix;
    std::unique_ptr<host::Host> madeHost =
        host::MakeHost({prefix.path(), std::vector<fs::path>{CARTIVO_BIN_DIR}});
    host::Host& host = *madeHost;
    fs::path roms = prefix.driveC() / "ROMS";
    fs::path out = prefix.driveC() / "OUT";
};

// Folders inside the archive are dropped, so a.bin and sub/A.BIN both want A.BIN and the later one
// gets A~1.BIN. In the other names the base is cut to eight characters, blanks and inner dots
// become "_", and an accented letter becomes its plain one.
TEST_F(PkunzipTest, WritesEveryFileFlatUnderAnUpperCaseDosName) {
    MakeZipWithTool(roms / "SET.ZIP", {{"roms/Sonic The Hedgehog.bin", "sonic"},
                                       {"a.bin", "first"},
                                       {"sub/A.BIN", "second"},
                                       {"readme.txt", "read me"},
                                       {"x.tar.gz", "gz"},
                                       {"caf\xC3\xA9.md", "accent"}});
    const host::TaskEnd end = Unpack("C:\\ROMS\\SET.ZIP");
    EXPECT_EQ(end.exitCode, 0) << end.errorOutput;
    EXPECT_EQ(Written(), (std::set<std::string>{"SONIC_TH.BIN", "A.BIN", "A~1.BIN", "README.TXT",
                                                "X_TAR.GZ", "CAFE.MD"}));
    EXPECT_EQ(ReadFile(out / "SONIC_TH.BIN"), "sonic");
    struct stat info {};
    ASSERT_EQ(stat((out / "A.BIN").c_str(), &info), 0);
    // The mask drops the file type and keeps the permission bits, among them set-user-ID,
    // set-group-ID and sticky, which must be clear too.
    EXPECT_EQ(info.st_mode & 07777, 0644u);
}

// The line splits into the words C:\MY, ROMS\GAME.ZIP and C:\OUT. The last is the destination and
// the ones before it form the archive path.
TEST_F(PkunzipTest, AnArchivePathWithBlanksIsTakenWhole) {
    MakeZipWithTool(prefix.driveC() / "MY ROMS" / "GAME.ZIP", {{"game.smd", "x"}});
    EXPECT_EQ(Unpack("C:\\MY ROMS\\GAME.ZIP").exitCode, 0);
    EXPECT_EQ(Written(), std::set<std::string>{"GAME.SMD"});
}

TEST_F(PkunzipTest, NothingIsWrittenOutsideTheFolder) {
    const fs::path outside = prefix.path() / "outside";
    // Three names lead out of the folder, by "..", by an absolute path and by both a folder and
    // "..". Each keeps only its last part. The link entry is left out, and none of this makes the
    // unpack fail.
    MakeRawZip(roms / "EVIL.ZIP", {{"../escape.bin", "up"},
                                   {(outside / "absolute.bin").string(), "abs"},
                                   {"link.bin", "/etc/passwd", true},
                                   {"dir/../../../dots.md", "dots"},
                                   {"ok.smd", "fine"}});
    const host::TaskEnd end = Unpack("C:\\ROMS\\EVIL.ZIP");
    EXPECT_EQ(end.exitCode, 0) << end.errorOutput;
    EXPECT_EQ(Written(),
              (std::set<std::string>{"ESCAPE.BIN", "ABSOLUTE.BIN", "DOTS.MD", "OK.SMD"}));
    // This is where "../escape.bin" would land if it were followed from C:\OUT.
    EXPECT_FALSE(fs::exists(prefix.driveC() / "escape.bin"));
    EXPECT_FALSE(fs::exists(outside));
    // is_symlink looks at the name itself, while exists would follow a link to its target.
    EXPECT_FALSE(fs::is_symlink(out / "LINK.BIN"));
}

// The folder is the one that was asked for: a link in its place (put there after the launcher
// made the folder) gets nothing written into what it leads to.
TEST_F(PkunzipTest, ALinkInPlaceOfTheFolderIsRefusedAndWhatItLeadsToStaysAsItWas) {
    const fs::path theirs = prefix.path() / "theirs";
    fs::create_directories(theirs);
    WriteFile(theirs / "LETTER.TXT", "letter");
    fs::create_directory_symlink(theirs, prefix.driveC() / "LINKED");
    MakeZipWithTool(roms / "GAME.ZIP", {{"game.bin", "image"}});
    const host::TaskEnd end = Unpack("C:\\ROMS\\GAME.ZIP", "C:\\LINKED");
    EXPECT_NE(end.exitCode, 0);
    EXPECT_NE(end.errorOutput.find("is a link, not a folder of its own"), std::string::npos)
        << end.errorOutput;
    // Any new name counts, so a staging folder made through the link would fail this as well as an
    // unpacked file.
    EXPECT_EQ(std::distance(fs::directory_iterator(theirs), {}), 1);
    EXPECT_EQ(ReadFile(theirs / "LETTER.TXT"), "letter");
}

TEST_F(PkunzipTest, ABadArchiveFailsWholeWithOneLineAndLeavesNothing) {
    MakeZipWithTool(roms / "GOOD.ZIP", {{"a.bin", std::string(4000, 'A')}});
    // zip stores this repetitive image deflated; damage the middle of its data.
    std::string bytes = ReadFile(roms / "GOOD.ZIP");
    // An exclusive or with a value other than zero always changes the byte, whatever it was.
    bytes[bytes.size() / 3] ^= 0x55;
    WriteFile(roms / "BAD.ZIP", bytes);
    WriteFile(roms / "TEXT.ZIP", "this is no archive");
    // A file from before the unpack must survive each failure: cleaning up may take away only what
    // the unpack itself made.
    WriteFile(out / "KEEP.TXT", "kept");
    // Three ways to fail: an archive with damaged data, a file that is no archive, and one that
    // does not exist.
    for (const char* archive : {"C:\\ROMS\\BAD.ZIP", "C:\\ROMS\\TEXT.ZIP", "C:\\ROMS\\NONE.ZIP"}) {
        const host::TaskEnd end = Unpack(archive);
        EXPECT_NE(end.exitCode, 0) << archive;
        // rfind with position 0 looks only at the start, so this checks that the output begins
        // with the program's name.
        EXPECT_EQ(end.errorOutput.rfind("pkunzip: ", 0), 0u) << end.errorOutput;
        EXPECT_EQ(std::count(end.errorOutput.begin(), end.errorOutput.end(), '\n'), 1)
            << end.errorOutput;
        EXPECT_EQ(Written(), std::set<std::string>{"KEEP.TXT"}) << archive;
    }
}

TEST_F(PkunzipTest, ATotalBeyondTheLimitIsRefused) {
    MakeZipWithTool(roms / "BIG.ZIP",
                    {{"small.bin", "tiny"}, {"large.bin", std::string(5000, 'x')}});
    // The limit is on the sum: 4 + 5000 = 5004 bytes is above 4096 and below 8192. small.bin would
    // fit alone, yet it must not be left behind either.
    EXPECT_THROW(pkunzip::UnpackArchive(roms / "BIG.ZIP", out, 4096), pkunzip::UnpackFailure);
    EXPECT_TRUE(Written().empty());
    EXPECT_EQ(pkunzip::UnpackArchive(roms / "BIG.ZIP", out, 8192).size(), 2u);
}

TEST_F(PkunzipTest, AStopRequestLeavesTheFolderAsItWas) {
    MakeZipWithTool(roms / "GAME.ZIP", {{"a.bin", "first"}, {"b.bin", "second"}});
    int checks = 0;
    // The callback says no twice and asks for the stop at its third call, so the unpacking is
    // already under way when it has to be undone.
    EXPECT_THROW(pkunzip::UnpackArchive(roms / "GAME.ZIP", out, pkunzip::kTotalSizeLimit,
                                        [&] { return ++checks > 2; }),
                 pkunzip::UnpackFailure);
    EXPECT_TRUE(fs::is_empty(out)) << "no staging folder and no file is left";
}

TEST(DosNames, FoldLettersAndChangeDeviceNames) {
    // An empty dos name means that the entry has no usable name at all, as with "..", "" and " .
    // ".
    struct Case {
        std::string entry;  // bytes as the archive holds them
        std::string dos;
    };
    // Letters are folded first, and one may become two: AE for the first letter of "AEON_LODZ",
    // which is then cut to AEON_LOD. Device names are looked for after folding and only in the
    // finished base, so prn.tar.gz becomes PRN_TAR.GZ with no extra "_". Some literals are split
    // in two because a hex escape would otherwise swallow a following letter such as d, e or c.
    const Case cases[] = {
        {"Sonic The Hedgehog.bin", "SONIC_TH.BIN"},
        {"Pok\xC3\xA9mon Caf\xC3\xA9 (Japan).md", "POKEMON_.MD"},
        {"\xC3\x86on \xC5\x81\xC3\xB3"
         "d\xC5\xBA.smd",
         "AEON_LOD.SMD"},
        {"\xE6\x97\xA5\xE6\x9C\xAC.bin", "__.BIN"},  // no ASCII base: one "_" a character
        {"caf\x82.md", "CAFE.MD"},                   // code page 437, no UTF-8 flag
        {std::string("Stra\xE1") + "e.bin", "STRASSE.BIN"},
        {"con.bin", "_CON.BIN"},
        {"Nul.Md", "_NUL.MD"},
        {"AUX", "_AUX"},
        {"prn.tar.gz", "PRN_TAR.GZ"},
        {"com1.txt", "_COM1.TXT"},
        {"LPT9", "_LPT9"},
        {"com0.bin", "COM0.BIN"},
        {"lpt10.bin", "LPT10.BIN"},
        {"c\xC3\xB6n.bin", "_CON.BIN"},  // a device once folded
        {"console.bin", "CONSOLE.BIN"},
        {"a\nb\x01"
         "c\x7F.bin",
         "A_B_C_.BIN"},
        {"game.", "GAME"},
        {".bashrc", "_.BAS"},
        {"..", ""},
        {"", ""},
        {" . ", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(host::ToDosName(pkunzip::DecodeEntryName(c.entry)), c.dos) << c.entry;
        // Checks the table itself: each expected name that is not empty must be a valid short
        // name.
        EXPECT_TRUE(c.dos.empty() || host::IsShortName(c.dos)) << c.dos;
    }
}

TEST(DosNames, ClashesGetTheNextFreeNumberOfTheirStem) {
    host::UniqueNames names;
    // Reserved in lower case and asked for in upper case below: names that differ only in letter
    // case clash.
    names.Reserve("gen_cv.tmp");
    names.Reserve("A~2.BIN");
    EXPECT_EQ(names.Take("GEN_CV.TMP"), "GEN_CV~1.TMP");
    std::vector<std::string> given;
    // Twelve requests for one name: the first gets it as it is, the others count up from 1 and
    // pass over the reserved 2, so the last is A~12.BIN.
    for (int i = 0; i < 12; ++i)
        given.push_back(names.Take("A.BIN"));
    EXPECT_EQ(given, (std::vector<std::string>{"A.BIN", "A~1.BIN", "A~3.BIN", "A~4.BIN", "A~5.BIN",
                                               "A~6.BIN", "A~7.BIN", "A~8.BIN", "A~9.BIN",
                                               "A~10.BIN", "A~11.BIN", "A~12.BIN"}));
    EXPECT_EQ(names.Take("SONIC_TH.BIN"), "SONIC_TH.BIN");
    // The base already has eight characters, so it is shortened to make room: SONIC_ and ~1 are
    // eight again.
    EXPECT_EQ(names.Take("SONIC_TH.BIN"), "SONIC_~1.BIN");
    EXPECT_EQ(names.Take("SONIC_TX.BIN"), "SONIC_TX.BIN");
    // SONIC_TX shortens to the same SONIC_ stem, where ~1 is taken, so the number goes on with 2.
    EXPECT_EQ(names.Take("SONIC_TX.BIN"), "SONIC_~2.BIN");
    EXPECT_EQ(names.Take(""), "~1");
    EXPECT_EQ(names.Take(""), "~2");
    EXPECT_EQ(names.Take("~1"), "~1~1");
    // Many equal names stay distinct across the change from one to more digits.
    std::set<std::string> many;
    // The first request gets X.MD and the other 19,999 get X~1.MD to X~19999.MD.
    for (int i = 0; i < 20000; ++i)
        many.insert(names.Take("X.MD"));
    EXPECT_EQ(many.size(), 20000u);
    EXPECT_TRUE(many.contains("X~9999.MD") && many.contains("X~19999.MD"));
    // The position of the dot is the length of the base, so this keeps each base within eight
    // characters. A name without a dot would fail too, since npos is larger than 8.
    EXPECT_TRUE(std::all_of(many.begin(), many.end(),
                            [](const std::string& n) { return n.find('.') <= 8; }));
}

// ReadArguments gets the raw command line, if there is one, and the words split from it. The line
// keeps blanks, tabs and quotes that splitting loses, but it counts only if it belongs to the same
// start as the words.
TEST(PkunzipArguments, TheStartersCommandLineGivesTheArchiveAsItWasWritten) {
    using Words = std::vector<std::string>;
    struct Case {
        std::optional<std::string> commandLine;
        Words words;  // as the program got them, its name first
        std::optional<pkunzip::UnpackArguments> expected;
    };
    const auto args = [](std::string archive, std::string destination) {
        return std::optional<pkunzip::UnpackArguments>(
            {std::move(archive), std::move(destination)});
    };
    // Without a line, the last word is the destination and the rest are joined by one blank. With
    // one, the doubled blank in "MY  ROMS" survives. The lone quote has merged both paths into one
    // word, and only the line can still part them. Just one blank after the program name is a
    // separator, so a second one belongs to the path, as in " lead.zip".
    const Case cases[] = {
        {std::nullopt, {"pkunzip", "C:\\A.ZIP", "C:\\CV.TMP"}, args("C:\\A.ZIP", "C:\\CV.TMP")},
        {std::nullopt,
         {"pkunzip", "C:\\MY", "ROMS\\A.ZIP", "C:\\CV.TMP"},
         args("C:\\MY ROMS\\A.ZIP", "C:\\CV.TMP")},
        {std::nullopt, {"pkunzip", "C:\\A.ZIP"}, std::nullopt},
        {"PKUNZIP C:\\MY  ROMS\\A.ZIP C:\\CV.TMP",
         {"pkunzip", "C:\\MY", "ROMS\\A.ZIP", "C:\\CV.TMP"},
         args("C:\\MY  ROMS\\A.ZIP", "C:\\CV.TMP")},
        {"PKUNZIP /r/a\tb.zip C:\\CV.TMP",
         {"pkunzip", "/r/a", "b.zip", "C:\\CV.TMP"},
         args("/r/a\tb.zip", "C:\\CV.TMP")},
        {"PKUNZIP /r/a\"b.zip C:\\CV.TMP",
         {"pkunzip", "/r/ab.zip C:\\CV.TMP"},
         args("/r/a\"b.zip", "C:\\CV.TMP")},
        {"PKUNZIP  lead.zip C:\\CV.TMP",
         {"pkunzip", "lead.zip", "C:\\CV.TMP"},
         args(" lead.zip", "C:\\CV.TMP")},
        {"\"C:\\BIN DIR\\PKUNZIP\" A.ZIP C:\\CV.TMP",
         {"pkunzip", "A.ZIP", "C:\\CV.TMP"},
         args("A.ZIP", "C:\\CV.TMP")},
        // Inherited from some other start: not this program's line, so the words count.
        {"PKUNZIP C:\\OLD  X.ZIP C:\\CV.TMP",
         {"pkunzip", "C:\\NEW.ZIP", "D:\\OUT"},
         args("C:\\NEW.ZIP", "D:\\OUT")},
        {"PKUNZIP C:\\A.ZIP", {"pkunzip", "C:\\A.ZIP"}, std::nullopt},
        {"PKUNZIP", {"pkunzip"}, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto got = pkunzip::ReadArguments(
            c.commandLine ? std::optional<std::string_view>(*c.commandLine) : std::nullopt,
            c.words);
        // Stops the test on a mismatch, because the lines below read both optionals once got holds
        // a value.
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.commandLine.value_or("(none)");
        if (got) {
            EXPECT_EQ(got->archive, c.expected->archive) << *c.commandLine;
            EXPECT_EQ(got->destination, c.expected->destination) << *c.commandLine;
        }
    }
}

// The variable as the host sets it for a native program; set here as well, so the test holds
// with a host that does not.
class CommandLineVariable {
public:
    explicit CommandLineVariable(const std::string& line) {
        // The old value is copied before setenv runs, since the pointer from getenv need not stay
        // valid after the variable is changed.
        if (const char* old = std::getenv(kName))
            previous_ = old;
        setenv(kName, line.c_str(), 1);
    }
    // A variable that was not set before is removed again, not left empty, so later tests start
    // from the same environment.
    ~CommandLineVariable() {
        if (previous_)
            setenv(kName, previous_->c_str(), 1);
        else
            unsetenv(kName);
    }
    // A copy would restore the old value a second time, at the end of its own life.
    CommandLineVariable(const CommandLineVariable&) = delete;
    CommandLineVariable& operator=(const CommandLineVariable&) = delete;

private:
    static constexpr const char* kName = "CARTIVO_COMMAND_LINE";
    std::optional<std::string> previous_;
};

TEST_F(PkunzipTest, ArchivePathsWithDoubledBlanksTabsAndQuotesAreTakenWhole) {
    for (const std::string folder : {"two  blanks", "a\ttab", "a\"quote", "end "}) {
        SCOPED_TRACE(folder);
        // With GAME.BIN still there from the round before, the next one would be written as
        // GAME~1.BIN.
        fs::remove_all(out);
        fs::create_directories(out);
        const fs::path archive = prefix.path() / folder / "GAME.ZIP";
        MakeZipWithTool(archive, {{"game.bin", "x"}});
        const std::string line = "PKUNZIP " + archive.string() + " C:\\OUT";
        // Has to hold the very line that is started below, so that it agrees with the words the
        // program gets. It is taken back at the end of each round.
        const CommandLineVariable variable(line);
        const int task = host.StartProgram(line, host::WindowStyle::Minimized,
                                           host::ErrorOutput::Capture, host::TaskFollowUp::Awaited);
        const auto end = host.WaitForTask(task, 30s);
        ASSERT_TRUE(end);
        EXPECT_EQ(end->exitCode, 0) << end->errorOutput;
        EXPECT_EQ(Written(), std::set<std::string>{"GAME.BIN"});
    }
}

// The variable names another archive and another folder than the words do. The unpacker must find
// GAME.ZIP by the words, or by a line that the host sets anew for this start.
TEST_F(PkunzipTest, AStaleCommandLineVariableIsNotTaken) {
    MakeZipWithTool(roms / "GAME.ZIP", {{"game.md", "x"}});
    const CommandLineVariable variable("PKUNZIP C:\\ELSE  WHERE.ZIP C:\\NOWHERE");
    EXPECT_EQ(Unpack("C:\\ROMS\\GAME.ZIP").exitCode, 0);
    EXPECT_EQ(Written(), std::set<std::string>{"GAME.MD"});
}

TEST_F(PkunzipTest, NamesInTheFolderAreNeverReplaced) {
    WriteFile(out / "GEN_CV.TMP", "marker");
    // In lower case on purpose: on a file system that tells cases apart GAME.BIN would still be
    // free, but the unpacker has to treat it as taken.
    WriteFile(out / "game.bin", "old");
    // A folder holds its name just as a file does, so b.bin has to become B~1.BIN.
    fs::create_directories(out / "B.BIN");
    MakeZipWithTool(roms / "GAME.ZIP",
                    {{"gen_cv.tmp", "evil"}, {"GAME.BIN", "new"}, {"b.bin", "b"}});
    const host::TaskEnd end = Unpack("C:\\ROMS\\GAME.ZIP");
    EXPECT_EQ(end.exitCode, 0) << end.errorOutput;
    EXPECT_EQ(Written(), (std::set<std::string>{"GEN_CV.TMP", "game.bin", "B.BIN", "GEN_CV~1.TMP",
                                                "GAME~1.BIN", "B~1.BIN"}));
    EXPECT_EQ(ReadFile(out / "GEN_CV.TMP"), "marker");
    EXPECT_EQ(ReadFile(out / "game.bin"), "old");
    EXPECT_EQ(ReadFile(out / "GAME~1.BIN"), "new");
}

TEST_F(PkunzipTest, AMoveThatFailsTakesBackTheFilesMovedBeforeIt) {
    MakeZipWithTool(roms / "GAME.ZIP", {{"a.bin", "first"}, {"b.bin", "second"}});
    // Another program makes a folder of the second name while the archive is being read.
    const auto makeClash = [&] {
        fs::create_directories(out / "B.BIN");
        return false;
    };
    try {
        pkunzip::UnpackArchive(roms / "GAME.ZIP", out, pkunzip::kTotalSizeLimit, makeClash);
        ADD_FAILURE() << "the move into a taken name succeeded";
    } catch (const pkunzip::UnpackFailure& failure) {
        EXPECT_NE(std::string(failure.what()).find("B.BIN"), std::string::npos) << failure.what();
    }
    // A.BIN had been moved before the clash and must be gone again. The other program's folder
    // stays, still empty.
    EXPECT_EQ(Written(), std::set<std::string>{"B.BIN"});
    EXPECT_TRUE(fs::is_empty(out / "B.BIN"));
}

TEST_F(PkunzipTest, AnArchiveOfTooManyEntriesIsRefusedBeforeAnythingIsWritten) {
    // One entry above the limit and one exactly at it, so both sides of the boundary are tested.
    MakeZipWithPython(roms / "MANY.ZIP", "for i in range(10001): z.writestr('a.bin', '')");
    MakeZipWithPython(roms / "ENOUGH.ZIP", "for i in range(10000): z.writestr('a.bin', '')");
    int checks = 0;
    try {
        pkunzip::UnpackArchive(roms / "MANY.ZIP", out, pkunzip::kTotalSizeLimit, [&] {
            ++checks;
            return false;
        });
        ADD_FAILURE() << "an archive of 10,001 entries was unpacked";
    } catch (const pkunzip::UnpackFailure& failure) {
        EXPECT_STREQ(failure.what(), "the archive holds more than 10000 entries");
    }
    // The callback never ran, so the refusal came from the number of entries and not partway
    // through the unpacking.
    EXPECT_EQ(checks, 0) << "no entry was unpacked";
    EXPECT_TRUE(fs::is_empty(out));
    EXPECT_EQ(pkunzip::UnpackArchive(roms / "ENOUGH.ZIP", out).size(), 10000u);
    // 10,000 entries of one name give A.BIN and then A~1.BIN to A~9999.BIN.
    EXPECT_TRUE(fs::exists(out / "A~9999.BIN"));
}

TEST_F(PkunzipTest, AnEntryThatCannotBeWrittenFailsTheWholeUnpackNamingIt) {
    // A really full disk: a small tmpfs on the folder, which needs root.
    if (::mount("tmpfs", out.c_str(), "tmpfs", 0, "size=64k,mode=0755") != 0)
        GTEST_SKIP() << "cannot mount a small tmpfs: " << std::strerror(errno);
    // The archive lies outside the mounted folder and takes none of its 64 KiB. a.bin fits there,
    // while the 512 KiB of the second entry cannot.
    MakeZipWithTool(roms / "BIG.ZIP", {{"a.bin", "small"},
                                       {"Big Game (USA).bin", std::string(512 * 1024, 'x')},
                                       {"z.bin", "after"}});
    const host::TaskEnd end = Unpack("C:\\ROMS\\BIG.ZIP");
    // Read before the unmount, after which the folder would show what lies beneath the mount. The
    // checks wait until the mount is gone.
    const std::set<std::string> written = Written();
    ::umount2(out.c_str(), MNT_DETACH);
    EXPECT_NE(end.exitCode, 0);
    // The message has to give the name as the archive holds it, not the short DOS name.
    EXPECT_NE(end.errorOutput.find("Big Game (USA).bin"), std::string::npos) << end.errorOutput;
    EXPECT_TRUE(written.empty()) << "never a success with a file missing";
}

}  // namespace
}  // namespace cartivo::test
