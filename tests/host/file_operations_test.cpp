// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "host/host_error.h"
#include "host/linux/linux_host.h"
#include "tests/support/child_check.h"
#include "tests/support/temp_prefix.h"

namespace fs = std::filesystem;

namespace cartivo::host {
namespace {

using test::ChildReport;
using test::ReadFile;
using test::TempPrefix;
using test::WriteFile;

// Runs the host's file operations on a temporary prefix and checks both their answers and what is
// on the disk afterwards. Tests lay out files through real paths under c and call host with DOS
// paths, often in another letter case, so the mapping of names is tested along the way.
// ErrorNumberOf turns a thrown HostError into its code and gives 0 when nothing is thrown; other
// exceptions pass through it. The fixture is new for each test, but within a test the current
// directory, added drives and changed modes last, so the order of steps counts.
int ErrorNumberOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const HostError& error) {
        return error.code();
    }
    return 0;
}

class FileOperationsTest : public ::testing::Test {
protected:
    // Comes first because host and c are built from its paths, and so that it is destroyed after
    // both.
    TempPrefix prefix;
    LinuxHost host{{prefix.path(), std::nullopt}};
    fs::path c = prefix.driveC();
};

TEST_F(FileOperationsTest, FindFirstFileMatchesOrdinaryFilesOnly) {
    WriteFile(c / "roms" / "Game.Bin", "x");
    WriteFile(c / "roms" / "game.bin", "x");
    WriteFile(c / "roms" / ".hidden.bin", "x");
    WriteFile(c / "roms" / "README", "x");
    fs::create_directories(c / "roms" / "folder.bin");

    EXPECT_EQ(host.FindFirstFile("C:\\ROMS\\*.BIN"), "Game.Bin");
    // The folder is roms on the disk, so the path is no file as written and the listing decides.
    // 'G' (0x47) sorts before 'g' (0x67), which puts Game.Bin ahead of the name that matches
    // letter for letter.
    EXPECT_EQ(host.FindFirstFile("C:\\ROMS\\game.bin"), "Game.Bin") << "first in byte order";
    // In byte order .hidden.bin would come first, but names with a leading dot are passed over,
    // even when spelled out in full as below.
    EXPECT_EQ(host.FindFirstFile("C:\\ROMS\\*.*"), "Game.Bin");
    EXPECT_EQ(host.FindFirstFile("C:\\ROMS\\READ*.*"), "README");
    EXPECT_EQ(host.FindFirstFile("C:\\ROMS\\*."), "README") << "no extension";
    // The two question marks stand for at most two characters: here the first takes the "n" of Bin
    // and the second takes nothing.
    EXPECT_EQ(host.FindFirstFile("C:\\ROMS\\GAME.BI??"), "Game.Bin");
    EXPECT_EQ(host.FindFirstFile("C:\\ROMS\\README.???"), "README") << "as DOS finds it";
    EXPECT_EQ(host.FindFirstFile("C:\\ROMS\\GAME.BIN."), "Game.Bin") << "as DOS finds it";
    EXPECT_EQ(host.FindFirstFile("C:\\ROMS\\.hidden.bin"), "");
    EXPECT_EQ(host.FindFirstFile("C:\\ROMS\\folder.bin"), "");
    EXPECT_EQ(host.FindFirstFile("C:\\ROMS\\*.SMD"), "");
    EXPECT_EQ(host.FindFirstFile("C:\\NOWHERE\\*.*"), "");
    EXPECT_EQ(host.FindFirstFile(""), "");

    host.ChangeDirectory("C:\\ROMS");
    EXPECT_EQ(host.FindFirstFile("*.bin"), "Game.Bin") << "relative to the current directory";
    // Repeating the call must not step on to the next match: a search keeps no position between
    // calls.
    for (int run = 0; run < 5; ++run)
        EXPECT_EQ(host.FindFirstFile("*.*"), "Game.Bin");
}

// A search that cannot look gives the reason, never "no file"; a name that is a file as
// written needs no listing and is found all the same.
TEST_F(FileOperationsTest, ASearchThatCannotLookSaysWhyInsteadOfFindingNothing) {
    WriteFile(c / "Emu" / "GENEM.EXE", "x");
    WriteFile(c / "Emu" / "exact.bin", "x");
    WriteFile(c / "Shut" / "a.bin", "x");
    fs::permissions(c / "Shut", static_cast<fs::perms>(0644));  // listed, but not entered
    struct Search {
        const char* pattern;
        const char* answer;
    };
    // Puts all answers and errors into one text, a line for each search, because the searches run
    // in a child and come back as its report.
    const auto answers = [&](const std::vector<Search>& searches) {
        std::string said;
        for (const Search& search : searches) {
            said += std::string(search.pattern) + ": ";
            try {
                said += host.FindFirstFile(search.pattern);
            } catch (const HostError& error) {
                said += "error " + std::to_string(error.code()) + ", " + error.what();
            }
            said += "\n";
        }
        return said;
    };
    // Has to build its lines exactly as answers does, since the two texts are compared whole.
    const auto expected = [](const std::vector<Search>& searches) {
        std::string said;
        for (const Search& search : searches)
            said += std::string(search.pattern) + ": " + search.answer + "\n";
        return said;
    };

    const std::vector<Search> atTheFileLimit = {
        {"C:\\EMU\\genem.exe", "error 57, Cannot read the folder C:\\: Too many open files"},
        {"C:\\Emu\\*.BIN", "error 57, Cannot read the folder C:\\Emu: Too many open files"},
        {"C:\\Emu\\genem.exe", "error 57, Cannot read the folder C:\\Emu: Too many open files"},
        {"C:\\Emu\\GENEM.EXE", "GENEM.EXE"},
        {"C:\\Emu\\exact.bin", "exact.bin"},
    };
    // The limit is used up in a child, so the test's own process keeps its descriptors. If the
    // limit cannot be reached, the reason becomes the report and the comparison below fails with
    // it.
    const ChildReport limited = test::RunInChild([&] {
        const std::optional<std::string> notLimited = test::UseUpTheFileLimit();
        return notLimited ? *notLimited : answers(atTheFileLimit);
    });
    ASSERT_FALSE(limited.notRun) << *limited.notRun;
    EXPECT_EQ(limited.report, expected(atTheFileLimit));

    // Shut can be listed, so the pattern does find the name a.bin, but without the right to enter
    // the folder nobody can tell whether it is an ordinary file. The answer is therefore an error
    // and not an empty string.
    const std::vector<Search> notEntered = {
        {"C:\\Shut\\*.BIN", "error 70, Cannot look at C:\\Shut\\a.bin: Permission denied"},
        {"C:\\Shut\\a.bin", "error 70, Cannot look at C:\\Shut\\a.bin: Permission denied"},
        {"C:\\Shut\\None\\a.bin",
         "error 70, Cannot reach the folder C:\\Shut\\None: Permission denied"},
    };
    const ChildReport bound =
        test::RunBoundByModes({prefix.path()}, [&] { return answers(notEntered); });
    // File modes do not bind root, so this half is skipped there; the half at the file limit has
    // been checked by now.
    if (bound.notRun)
        GTEST_SKIP() << "needs a user whom file modes bind: " << *bound.notRun;
    EXPECT_EQ(bound.report, expected(notEntered));
}

TEST_F(FileOperationsTest, DeleteFilesDeletesExactlyTheMatches) {
    WriteFile(c / "tmp" / "a.bin", "x");
    WriteFile(c / "tmp" / "B.BIN", "x");
    WriteFile(c / "tmp" / "keep.md", "x");
    WriteFile(c / "tmp" / ".hidden", "x");
    host.DeleteFiles("C:\\TMP\\*.bin");
    EXPECT_FALSE(fs::exists(c / "tmp" / "a.bin"));
    EXPECT_FALSE(fs::exists(c / "tmp" / "B.BIN"));
    EXPECT_TRUE(fs::exists(c / "tmp" / "keep.md"));
    EXPECT_TRUE(fs::exists(c / "tmp" / ".hidden"));
    // Deleting nothing is an error and not a quiet success: both matches went in the first call.
    EXPECT_EQ(ErrorNumberOf([&] { host.DeleteFiles("C:\\TMP\\*.bin"); }), 53);

    fs::permissions(c / "tmp" / "keep.md", fs::perms::owner_read);
    // Linux lets a read-only file be deleted when its folder is writable, so the host has to look
    // at the file's own mode to refuse.
    EXPECT_EQ(ErrorNumberOf([&] { host.DeleteFiles("C:\\TMP\\*.*"); }), 75);
    EXPECT_TRUE(fs::exists(c / "tmp" / "keep.md"));
}

TEST_F(FileOperationsTest, MakeAndRemoveDirectoryRefuseWhatDosRefuses) {
    host.MakeDirectory("C:\\CV.TMP");
    EXPECT_TRUE(fs::is_directory(c / "CV.TMP"));
    // To Linux cv.tmp is a free name beside CV.TMP, so a plain mkdir would make a second folder;
    // the host has to compare without regard to case.
    EXPECT_EQ(ErrorNumberOf([&] { host.MakeDirectory("c:\\cv.tmp"); }), 75);
    EXPECT_EQ(ErrorNumberOf([&] { host.MakeDirectory("C:\\NO\\SUCH"); }), 76);

    WriteFile(c / "CV.TMP" / "GEN_CV.TMP", "x");
    // A folder that still holds something is refused with 75, while one that is not there gives 76
    // below.
    EXPECT_EQ(ErrorNumberOf([&] { host.RemoveDirectory("C:\\CV.TMP"); }), 75);
    fs::remove(c / "CV.TMP" / "GEN_CV.TMP");
    host.RemoveDirectory("C:\\CV.TMP");
    EXPECT_FALSE(fs::exists(c / "CV.TMP"));
    EXPECT_EQ(ErrorNumberOf([&] { host.RemoveDirectory("C:\\CV.TMP"); }), 76);
}

TEST_F(FileOperationsTest, TextFilesUseCrLfAndReadBackTheSame) {
    const std::vector<std::string> lines = {"[header]", "C:\\SEGA\\GENEM.EXE", "", " 1890",
                                            "Sélection"};
    host.WriteTextFile("C:\\test.ini", lines);
    EXPECT_EQ(ReadFile(c / "test.ini"),
              "[header]\r\nC:\\SEGA\\GENEM.EXE\r\n\r\n 1890\r\nS\xC3\xA9lection\r\n");
    // The empty line and the leading space of " 1890" must survive the way back.
    EXPECT_EQ(host.ReadTextFile("C:\\TEST.INI"), lines);

    host.WriteTextFile("C:\\test.ini", {"short"});
    EXPECT_EQ(ReadFile(c / "test.ini"), "short\r\n") << "writing empties the file first";
}

TEST_F(FileOperationsTest, ReadsLfCrAndWindows1252Lines) {
    // Mixes LF, CR and CR LF, with no line end after the last line. The byte E9 before an "l" is
    // not valid UTF-8, so the text is read as Windows-1252, where E9 is é and 80 is the euro sign.
    WriteFile(c / "old.ini", "one\ntwo\rthree\r\nS\xE9lection \x80\r\nlast");
    EXPECT_EQ(
        host.ReadTextFile("C:\\old.ini"),
        (std::vector<std::string>{"one", "two", "three", "S\xC3\xA9lection \xE2\x82\xAC", "last"}));
    // Three failures are kept apart: 53 for a missing file in a folder that exists, 76 for a
    // missing folder, 75 for a folder read as a file.
    EXPECT_EQ(ErrorNumberOf([&] { host.ReadTextFile("C:\\missing.ini"); }), 53);
    EXPECT_EQ(ErrorNumberOf([&] { host.ReadTextFile("C:\\NODIR\\x.ini"); }), 76);
    EXPECT_EQ(ErrorNumberOf([&] { host.ReadTextFile("C:\\"); }), 75);
}

TEST_F(FileOperationsTest, WritingAReadOnlyFileOrFolderFails) {
    WriteFile(c / "locked.ini", "old\r\n");
    fs::permissions(c / "locked.ini", fs::perms::owner_read);
    EXPECT_EQ(ErrorNumberOf([&] { host.WriteTextFile("C:\\locked.ini", {"new"}); }), 70);
    // Renaming a new file over this one would succeed, since the folder is writable; the
    // replacement has to respect the old file's mode and leave its contents.
    EXPECT_EQ(ErrorNumberOf([&] { host.ReplaceTextFile("C:\\locked.ini", {"new"}); }), 70);
    EXPECT_EQ(ReadFile(c / "locked.ini"), "old\r\n");
    EXPECT_EQ(ErrorNumberOf([&] { host.WriteTextFile("C:\\NODIR\\x.ini", {"new"}); }), 76);
}

TEST_F(FileOperationsTest, ReplaceTextFileSwapsInACompleteFile) {
    WriteFile(c / "Cartivo.ini", "old\r\n");
    // The path holds two backslashes in a row, which count as one, and finds Cartivo.ini despite
    // the capitals.
    host.ReplaceTextFile("C:\\\\CARTIVO.INI", {"a", "b"});
    EXPECT_EQ(ReadFile(c / "Cartivo.ini"), "a\r\nb\r\n");
    // The count also shows that the old name was kept: a separate CARTIVO.INI would make it two.
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(c))
        ++entries;
    EXPECT_EQ(entries, 1) << "no temporary file is left behind";

    // A folder that cannot take a new file still lets a writable file be rewritten.
    fs::create_directories(c / "ro");
    WriteFile(c / "ro" / "Cartivo.ini", "old\r\n");
    fs::permissions(c / "ro", fs::perms::owner_read | fs::perms::owner_exec);
    host.ReplaceTextFile("C:\\RO\\Cartivo.ini", {"new"});
    EXPECT_EQ(ReadFile(c / "ro" / "Cartivo.ini"), "new\r\n");
    // There is no old file to rewrite here, and the folder does not take a new one.
    EXPECT_EQ(ErrorNumberOf([&] { host.ReplaceTextFile("C:\\RO\\other.ini", {"x"}); }), 70);
}

TEST_F(FileOperationsTest, OnlyOrdinaryFilesAreReadOrWrittenAsText) {
    fs::create_directories(c / "odd");
    // These names would trap a plain open or read: a FIFO waits for its other end, and /dev/zero
    // can be read without end. Writes to /dev/full fail for want of space.
    ASSERT_EQ(mkfifo((c / "odd" / "fifo.ini").c_str(), 0644), 0);
    fs::create_symlink("/dev/zero", c / "odd" / "zero.ini");
    fs::create_symlink("/dev/full", c / "odd" / "full.ini");
    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = (c / "odd" / "sock.ini").string();
    // The address field is short, so a long temporary path stops the test here instead of
    // overrunning it. The strict comparison leaves room for the closing zero byte.
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::copy(socketPath.begin(), socketPath.end(), address.sun_path);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    struct Case {
        const char* name;
        const char* kind;
    };
    const Case cases[] = {{"fifo.ini", "a pipe (FIFO)"},
                          {"zero.ini", "a device"},
                          {"full.ini", "a device"},
                          {"sock.ini", "a socket"},
                          {"sub", "a folder"}};
    fs::create_directories(c / "odd" / "sub");
    for (const Case& cs : cases) {
        const std::string path = std::string("C:\\ODD\\") + cs.name;
        // Gives 15 attempts, three for each of the five names. A replacement reports itself as
        // "Cannot write", the same as a plain write.
        for (const auto& [action, run] : std::vector<std::pair<std::string, std::function<void()>>>{
                 {"Cannot read", [&] { host.ReadTextFile(path); }},
                 {"Cannot write", [&] { host.WriteTextFile(path, {"x"}); }},
                 {"Cannot write", [&] { host.ReplaceTextFile(path, {"x"}); }}}) {
            try {
                run();
                ADD_FAILURE() << action << " " << path;
            } catch (const HostError& error) {
                EXPECT_EQ(error.code(), 75);
                // A find result of 0 means that the message begins with this text; more may follow
                // it.
                EXPECT_EQ(
                    std::string(error.what()).find(action + " " + path + ": it is " + cs.kind), 0u)
                    << error.what();
            }
        }
    }
    close(listener);
    // A replacement that renamed a new file over these names would have left ordinary files here.
    EXPECT_EQ(fs::status(c / "odd" / "fifo.ini").type(), fs::file_type::fifo);
    EXPECT_TRUE(fs::is_symlink(c / "odd" / "zero.ini"));
    EXPECT_TRUE(fs::is_empty(c / "odd" / "sub"));
}

TEST_F(FileOperationsTest, AReadStopsAtItsBound) {
    const fs::path big = c / "big.ini";
    WriteFile(big, "");
    // Growing the empty file fills it with zero bytes, so it holds no line end; it is one byte
    // over the bound here and exactly at it further below.
    fs::resize_file(big, 4 * 1024 * 1024 + 1);
    try {
        host.ReadTextFile("C:\\BIG.INI");
        ADD_FAILURE() << "a file beyond 4 MiB is not read";
    } catch (const HostError& error) {
        EXPECT_NE(std::string(error.what()).find("C:\\BIG.INI: it holds more than 4 MiB"),
                  std::string::npos)
            << error.what();
    }
    fs::resize_file(big, 4 * 1024 * 1024);
    EXPECT_EQ(host.ReadTextFile("C:\\BIG.INI").size(), 1u) << "4 MiB exactly is still read";
}

TEST_F(FileOperationsTest, OnlyTheLinesAskedForAreRead) {
    const std::size_t limit = 4 * 1024 * 1024;
    // Two short lines stand before one that is longer than the limit by itself. Asking for one or
    // two lines works although the whole file is too big; asking for the third does not.
    WriteFile(c / "big.ini", "one\r\ntwo\n" + std::string(limit + 1, 'x'));
    EXPECT_EQ(host.ReadTextFile("C:\\BIG.INI", 2), (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(host.ReadTextFile("C:\\BIG.INI", 1), std::vector<std::string>{"one"});
    const auto expectRefused = [&](const std::string& path, std::size_t lines,
                                   const std::string& reason) {
        try {
            host.ReadTextFile(path, lines);
            ADD_FAILURE() << path << ": line " << lines << " lies beyond the limit";
        } catch (const HostError& error) {
            EXPECT_NE(std::string(error.what()).find(reason), std::string::npos) << error.what();
        }
    };
    expectRefused("C:\\BIG.INI", 3, "C:\\BIG.INI: its first 3 lines hold more than 4 MiB");
    // A file without a line end is read no further than the limit.
    WriteFile(c / "nul.ini", std::string(limit + 10, '\0'));
    expectRefused("C:\\NUL.INI", 1, "its first 1 lines hold more than 4 MiB");
}

TEST_F(FileOperationsTest, NothingIsWrittenThatCouldNotBeReadBack) {
    const std::size_t limit = 4 * 1024 * 1024;
    // With their CR LF the two lines fill the limit exactly.
    const std::vector<std::string> fits = {"a", std::string(limit - 5, 'b')};
    host.WriteTextFile("C:\\FITS.INI", fits);
    EXPECT_EQ(host.ReadTextFile("C:\\FITS.INI"), fits);
    host.ReplaceTextFile("C:\\FITS.INI", fits);
    EXPECT_EQ(host.ReadTextFile("C:\\FITS.INI"), fits);

    WriteFile(c / "old.ini", "old\r\n");
    // One letter more in the first line makes limit + 1 bytes, the smallest text that has to be
    // refused.
    const std::vector<std::string> over = {"ab", std::string(limit - 5, 'b')};
    for (const auto& [what, write] : std::vector<std::pair<std::string, std::function<void()>>>{
             {"write", [&] { host.WriteTextFile("C:\\OLD.INI", over); }},
             {"replace", [&] { host.ReplaceTextFile("C:\\OLD.INI", over); }},
             {"new", [&] { host.WriteTextFile("C:\\NEW.INI", over); }}}) {
        try {
            write();
            ADD_FAILURE() << what << ": one byte more than is read back";
        } catch (const HostError& error) {
            EXPECT_NE(std::string(error.what()).find("more than 4 MiB"), std::string::npos)
                << error.what();
        }
    }
    // The size must be checked before the file is opened for writing: checking later would already
    // have emptied the old file or made the new one.
    EXPECT_EQ(ReadFile(c / "old.ini"), "old\r\n");
    EXPECT_FALSE(fs::exists(c / "NEW.INI"));
}

// UTF-16 text as bytes, its byte-order mark first.
std::string Utf16Bytes(const std::u16string& text, bool bigEndian) {
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t unit : text) {
        // For é, U+00E9, high is 00 and low is E9, so the bytes are 00 E9 in big-endian order and
        // E9 00 in little-endian.
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

TEST_F(FileOperationsTest, Utf16TextIsReadAsTheTextItHolds) {
    std::u16string text = u"caf\u00e9\r\n\U0001F3AE\nlone ";
    // Half of a surrogate pair, appended as a number because a string literal cannot spell it. A
    // carriage return follows, so it finds no partner and is read as U+FFFD, the bytes EF BF BD.
    // The controller sign above is a proper pair and becomes four bytes.
    text += static_cast<char16_t>(0xD800);
    text += u"\r\nlast";
    const std::vector<std::string> lines = {"caf\xC3\xA9", "\xF0\x9F\x8E\xAE", "lone \xEF\xBF\xBD",
                                            "last"};
    for (const bool bigEndian : {false, true}) {
        WriteFile(c / "wide.ini", Utf16Bytes(text, bigEndian));
        EXPECT_EQ(host.ReadTextFile("C:\\WIDE.INI"), lines) << (bigEndian ? "big" : "little");
        // Reading by line count has to decode UTF-16 as well, and not only reading the whole file.
        EXPECT_EQ(host.ReadTextFile("C:\\WIDE.INI", 2),
                  (std::vector<std::string>{lines[0], lines[1]}));
    }
    // Without its mark the same bytes are no UTF-16 text, and are read as ever.
    WriteFile(c / "wide.ini", Utf16Bytes(u"ab", false).substr(2));
    // The bytes are 61 00 62 00, kept as one line of four characters. The length is given because
    // the literal would otherwise end at its first zero byte.
    EXPECT_EQ(host.ReadTextFile("C:\\WIDE.INI"),
              std::vector<std::string>{std::string("a\0b\0", 4)});
}

TEST_F(FileOperationsTest, ARewriteInPlaceShortensTheFileAndFollowsALink) {
    fs::create_directories(c / "ro");
    // Long on purpose: the five bytes of "new" and its line end are written over 10002, so a file
    // that was not cut would show its old tail.
    WriteFile(c / "ro" / "Cartivo.ini", std::string(10000, 'o') + "\r\n");
    fs::create_symlink(c / "ro" / "Cartivo.ini", c / "link.ini");
    fs::permissions(c / "ro", fs::perms::owner_read | fs::perms::owner_exec);
    // The link stands in a writable folder but its file does not. The write has to reach that file
    // in place and leave the link a link.
    host.ReplaceTextFile("C:\\LINK.INI", {"new"});
    EXPECT_EQ(ReadFile(c / "ro" / "Cartivo.ini"), "new\r\n");
    EXPECT_TRUE(fs::is_symlink(c / "link.ini"));
    // Now the other way: the file grows from 5 to 9002 bytes.
    host.ReplaceTextFile("C:\\RO\\Cartivo.ini", {std::string(9000, 'n')});
    EXPECT_EQ(ReadFile(c / "ro" / "Cartivo.ini"), std::string(9000, 'n') + "\r\n");
}

TEST_F(FileOperationsTest, ListsFoldersAndFilesForTheSelectors) {
    WriteFile(c / "roms" / "b.BIN", "x");
    WriteFile(c / "roms" / "A.smd", "x");
    WriteFile(c / "roms" / "c.zip", "x");
    WriteFile(c / "roms" / "notes.txt", "x");
    WriteFile(c / "roms" / ".secret.bin", "x");
    fs::create_directories(c / "roms" / "Zeta");
    fs::create_directories(c / "roms" / "alpha.bin");
    fs::create_directories(c / "roms" / ".cache");
    // The patterns are separated by semicolons and match in any letter case. The folder alpha.bin
    // fits one of them but is no file, and .secret.bin is hidden.
    EXPECT_EQ(host.ListFiles("C:\\ROMS", "*.md;*.smd;*.bin;*.zip"),
              (std::vector<std::string>{"A.smd", "b.BIN", "c.zip"}));
    EXPECT_EQ(host.ListFiles("C:\\ROMS", "*.exe"), std::vector<std::string>{});
    // Sorted without regard to case; in byte order Zeta would come before alpha.bin.
    EXPECT_EQ(host.ListDirectories("C:\\ROMS"), (std::vector<std::string>{"alpha.bin", "Zeta"}));
    // A missing folder is an error here, whereas FindFirstFile answers it with an empty string.
    EXPECT_EQ(ErrorNumberOf([&] { host.ListFiles("C:\\NOWHERE", "*.*"); }), 76);

    EXPECT_EQ(host.DirectoryPath("c:\\ROMS\\zeta"), "C:\\roms\\Zeta");
    EXPECT_EQ(host.DirectoryPath("C:\\"), "C:\\");
    host.ChangeDirectory("C:\\ROMS");
    // A drive followed by its label in brackets stands for the drive's current directory, which
    // the line above has set.
    EXPECT_EQ(host.DirectoryPath("c: [drive_c]"), "C:\\roms");
    EXPECT_EQ(ErrorNumberOf([&] { host.DirectoryPath("C:\\roms\\notes.txt"); }), 76);

    // The folder behind this drive does not exist, so the drive is still listed, but as not ready,
    // and using it gives 68.
    prefix.AddDrive('E', prefix.path() / "unplugged");
    EXPECT_EQ(ErrorNumberOf([&] { host.DirectoryPath("e:"); }), 68);
    const std::vector<DriveInfo> drives = host.Drives();
    // Drives come in order of their letters: C, then the E added above, then one labelled "/" that
    // this test did not add.
    ASSERT_EQ(drives.size(), 3u);
    EXPECT_EQ(drives[0].letter, 'C');
    EXPECT_EQ(drives[0].label, "drive_c");
    EXPECT_FALSE(drives[1].ready);
    EXPECT_EQ(drives[2].label, "/");
}

// The listing tells a name's kind; a link is taken for what it points to, as Windows shows it.
TEST_F(FileOperationsTest, TheSelectorsListLinksAsWhatTheyPointTo) {
    WriteFile(c / "elsewhere" / "real.bin", "x");
    fs::create_directories(c / "elsewhere" / "Games");
    fs::create_directories(c / "roms");
    fs::create_symlink(c / "elsewhere" / "real.bin", c / "roms" / "linked.bin");
    // Its target does not exist, so it is neither a file nor a folder and appears in neither list;
    // the same goes for the pipe.
    fs::create_symlink(c / "elsewhere" / "gone.bin", c / "roms" / "dangling.bin");
    fs::create_directory_symlink(c / "elsewhere" / "Games", c / "roms" / "folder.bin");
    ASSERT_EQ(::mkfifo((c / "roms" / "pipe.bin").c_str(), 0600), 0);
    WriteFile(c / "roms" / "plain.BIN", "x");
    EXPECT_EQ(host.ListFiles("C:\\ROMS", "*.bin"),
              (std::vector<std::string>{"linked.bin", "plain.BIN"}));
    EXPECT_EQ(host.ListDirectories("C:\\ROMS"), std::vector<std::string>{"folder.bin"});
}

// A file that says which program to start is the user's only when no one else could have
// written it or put another in its place.
TEST_F(FileOperationsTest, AFileThatAnotherUserCouldChangeIsNamedWithTheReason) {
    struct Case {
        const char* what;
        std::function<void(const fs::path& folder, const fs::path& file)> make;
        const char* says;  // nothing: the user's alone
        bool needsRoot = false;
    };
    const Case cases[] = {
        {"own file, own folder", [](const fs::path&, const fs::path&) {}, nullptr},
        {"file others may write",
         [](const fs::path&, const fs::path& file) { fs::permissions(file, fs::perms::all); },
         "(mode 0777)"},
        {"folder others may write",
         [](const fs::path& folder, const fs::path&) { fs::permissions(folder, fs::perms::all); },
         "and so put another folder in its place"},
        {"sticky folder open to all",
         [](const fs::path& folder, const fs::path&) {
             // With the sticky bit, users other than the owner cannot rename or delete a file in
             // the folder that is not theirs, so its being open to all does no harm.
             fs::permissions(folder, fs::perms::all | fs::perms::sticky_bit);
         },
         nullptr},
        {"file of another user",
         [](const fs::path&, const fs::path& file) {
             ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
         },
         "another user (uid 65534)", true},
        {"link to a file in a folder others may write",
         [&](const fs::path&, const fs::path& file) {
             // The link itself stands in the user's own folder; the problem lies where it leads,
             // so the check has to follow it and look at the target's folder too.
             const fs::path shared = prefix.path() / "shared";
             fs::create_directories(shared);
             fs::permissions(shared, fs::perms::all);
             WriteFile(shared / "real.ini", "x");
             fs::remove(file);
             fs::create_symlink(shared / "real.ini", file);
         },
         "shared (mode 0777)"},
    };
    int number = 0;
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        if (each.needsRoot && ::geteuid() != 0)
            continue;  // only root can give a file away
        // A folder for each case keeps the modes set by one from reaching the next.
        const std::string name = "F" + std::to_string(++number);
        const fs::path folder = c / name;
        WriteFile(folder / "SETTINGS.INI", "x");
        // Sets the mode outright, so the process's umask cannot make the file writable by others
        // before the case begins.
        fs::permissions(folder / "SETTINGS.INI", fs::perms::owner_read | fs::perms::owner_write);
        each.make(folder, folder / "SETTINGS.INI");
        const std::optional<std::string> problem =
            host.ForeignControl("C:\\" + name + "\\SETTINGS.INI");
        if (each.says) {
            ASSERT_TRUE(problem);
            EXPECT_NE(problem->find(each.says), std::string::npos) << *problem;
        } else {
            EXPECT_FALSE(problem) << *problem;
        }
    }
    EXPECT_FALSE(host.ForeignControl("C:\\NONE.INI")) << "no file, nothing to trust";
}

// The launcher's own folder is cleared and filled only as the folder it is: one that has become
// a link to someone's folder gets nothing placed in it and loses nothing.
TEST_F(FileOperationsTest, ALinkInPlaceOfTheFolderIsNeverFilledOrEmptied) {
    const fs::path theirs = prefix.path() / "theirs";
    WriteFile(theirs / "LETTER.TXT", "letter");
    WriteFile(c / "ROMS" / "GAME.BIN", "image");
    fs::create_directory_symlink(theirs, c / "OWN");

    // Any error will do: what counts is that the image did not pass through the link.
    EXPECT_NE(
        ErrorNumberOf([&] { host.LinkOrCopyFile("C:\\ROMS\\GAME.BIN", "C:\\OWN\\GAME.BIN"); }), 0);
    EXPECT_FALSE(fs::exists(theirs / "GAME.BIN"));

    // Here the link is removed and the call succeeds; the folder behind it keeps its letter.
    host.ClearFolder("C:\\OWN");
    EXPECT_FALSE(fs::is_symlink(c / "OWN")) << "the link goes";
    EXPECT_EQ(ReadFile(theirs / "LETTER.TXT"), "letter");

    // A folder of its own: its files and the unpacker's leftovers go, and then the folder.
    WriteFile(c / "OWN" / "GAME.BIN", "image");
    WriteFile(c / "OWN" / ".pkunzip-AbC123" / "PART.BIN", "part");
    // Looks like one of the unpacker's folders but is a link, so it is neither followed nor
    // removed. The call fails with 75, yet what could be cleared is gone, as the next checks show.
    fs::create_directory_symlink(theirs, c / "OWN" / ".pkunzip-XyZ789");
    EXPECT_EQ(ErrorNumberOf([&] { host.ClearFolder("C:\\OWN"); }), 75)
        << "a link of that name is not the unpacker's";
    EXPECT_FALSE(fs::exists(c / "OWN" / "GAME.BIN"));
    EXPECT_FALSE(fs::exists(c / "OWN" / ".pkunzip-AbC123"));
    EXPECT_EQ(ReadFile(theirs / "LETTER.TXT"), "letter");
    // With the link taken away by hand, the same call gets through and removes the folder as well.
    fs::remove(c / "OWN" / ".pkunzip-XyZ789");
    WriteFile(c / "OWN" / "GAME.BIN", "image");
    host.ClearFolder("C:\\OWN");
    EXPECT_FALSE(fs::exists(c / "OWN"));
    EXPECT_NO_THROW(host.ClearFolder("C:\\OWN")) << "nothing there is cleared already";
}

}  // namespace
}  // namespace cartivo::host

namespace cartivo::host {
namespace {

// A new file is never made by opening a name that is a link: a dangling one would make its
// target, wherever that is.
TEST_F(FileOperationsTest, ANewTextFileIsNeverWrittenThroughALink) {
    const fs::path elsewhere = prefix.path() / "elsewhere";
    fs::create_directories(elsewhere);
    // The target has to be missing here: a link to an existing file is followed, as the rewrite
    // through link.ini shows.
    fs::create_symlink(elsewhere / "made.txt", c / "Cartivo.ini");
    try {
        host.WriteTextFile("C:\\Cartivo.ini", {"x"});
        ADD_FAILURE() << "written through a link";
    } catch (const HostError& error) {
        EXPECT_NE(std::string(error.what()).find("symbolic link"), std::string::npos)
            << error.what();
    }
    EXPECT_TRUE(fs::is_empty(elsewhere)) << "nothing was made where the link leads";
    EXPECT_TRUE(fs::is_symlink(c / "Cartivo.ini"));
}

// As Windows removes a folder link: the link goes, whatever its folder holds.
TEST_F(FileOperationsTest, RemovingAFolderLinkRemovesTheLinkAlone) {
    const fs::path elsewhere = prefix.path() / "elsewhere";
    // The file makes the folder one that RemoveDirectory would refuse with 75 if it were named
    // directly; through the link the call succeeds because only the link goes.
    WriteFile(elsewhere / "KEEP.TXT", "keep");
    fs::create_directory_symlink(elsewhere, c / "LINKED");
    EXPECT_TRUE(host.IsLink("C:\\LINKED"));
    // The drive's root and a missing name both answer false and raise no error.
    EXPECT_FALSE(host.IsLink("C:\\"));
    EXPECT_FALSE(host.IsLink("C:\\MISSING"));
    host.RemoveDirectory("C:\\LINKED");
    EXPECT_FALSE(fs::is_symlink(c / "LINKED"));
    EXPECT_EQ(ReadFile(elsewhere / "KEEP.TXT"), "keep");
}

}  // namespace
}  // namespace cartivo::host
