// SPDX-License-Identifier: GPL-3.0-or-later
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <map>
#include <set>

#include "host/dos_name.h"
#include "host/dos_path.h"
#include "tests/launch/launcher_fixture.h"
#include "tests/support/zip_files.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace cartivo::test {
namespace {

// Every path under the folder with what it is: kind, mode, size, content or link target.
std::map<std::string, std::string> Snapshot(const fs::path& root) {
    // Keyed by the path relative to the root, such as drive_c/OUT/GAME.BIN, so two snapshots can
    // be compared path by path.
    std::map<std::string, std::string> tree;
    // The iterator lists a link to a folder but does not enter it, so a link to /tmp adds one
    // entry and not the tree behind it.
    for (auto it = fs::recursive_directory_iterator(root); it != fs::end(it); ++it) {
        // lstat describes a link itself; stat would describe its target and hide that a file had
        // become a link.
        struct stat info {};
        ::lstat(it->path().c_str(), &info);
        // st_mode holds the kind of file as well as its permission bits, so a change of either
        // shows up as a difference.
        std::string what = std::to_string(info.st_mode) + " " + std::to_string(info.st_size);
        // Only regular files below 1 MiB (1 << 20 bytes) are read. Larger ones are compared by
        // mode and size alone, and a FIFO is never opened, since that could block.
        if (S_ISLNK(info.st_mode))
            what += " -> " + fs::read_symlink(it->path()).string();
        else if (S_ISREG(info.st_mode) && info.st_size < (1 << 20))
            what += " " + ReadFile(it->path());
        tree[fs::relative(it->path(), root).string()] = what;
    }
    return tree;
}

// Accepts an upper-case 8.3 name: SONIC_~1.BIN passes with 8 and 3 characters, while GAME.BIN.
// fails because all after the first dot, BIN and a dot, is 4 long.
bool IsDosName(const std::string& name) {
    const std::size_t dot = name.find('.');
    // Without a dot, npos makes this the whole name, so _AUX is all base and has no extension.
    const std::string base = name.substr(0, dot);
    const std::string extension = dot == std::string::npos ? "" : name.substr(dot + 1);
    // Lower case is refused here whatever IsDosNameCharacter says of it. An empty part passes,
    // which a name without an extension needs; the base is checked for emptiness below.
    const auto allowed = [](const std::string& part) {
        return std::all_of(part.begin(), part.end(), [](char c) {
            return host::IsDosNameCharacter(c) && !(c >= 'a' && c <= 'z');
        });
    };
    return !base.empty() && base.size() <= 8 && extension.size() <= 3 &&
           extension.find('.') == std::string::npos && allowed(base) && allowed(extension);
}

using Maker = std::function<void(const fs::path& archive, const fs::path& scratch)>;

// The tests branch on whether failure is null: if it is, exactly the names must appear; if not,
// the unpack must fail and leave none of the archive's files behind.
struct HostileCase {
    const char* what;
    Maker make;
    std::set<std::string> names;    // what a whole unpack writes
    const char* failure = nullptr;  // else: a part of the one line given on failure
};

// The lambda copies the files and switches, because it runs after this function has returned and
// its parameters are gone.
Maker Tool(ZipFiles files, std::string switches = "") {
    return [=](const fs::path& archive, const fs::path&) {
        MakeZipWithTool(archive, files, switches);
    };
}
Maker SevenZip(ZipFiles files, std::string switches) {
    return
        [=](const fs::path& archive, const fs::path&) { MakeZipWith7z(archive, files, switches); };
}
// The lines may use z, the archive being written, and the zipfile and stat modules. Entries come
// straight from strings, so a name like ../up.bin needs no such file on disk.
Maker Python(std::string lines) {
    return [=](const fs::path& archive, const fs::path&) { MakeZipWithPython(archive, lines); };
}
// A shell command run in a scratch folder, with the archive's path in $ARCHIVE.
Maker Shell(std::string command) {
    // The tests delete the scratch folder around each case, so it is made here. A link left from
    // an earlier case would make ln fail.
    return [=](const fs::path& archive, const fs::path& scratch) {
        fs::create_directories(scratch);
        // The single quotes keep the shell from splitting or expanding the path, so it must not
        // hold a single quote itself. The command should use "$ARCHIVE" in double quotes for the
        // same reason.
        RunShell(scratch, "ARCHIVE='" + archive.string() + "' && " + command);
    };
}
// Changes the archive's bytes after it was made.
Maker Damaged(Maker make, std::function<void(std::string&)> damage) {
    // Wraps another maker and edits its finished file, so the checksums and sizes recorded in the
    // archive still describe the undamaged data.
    return [=](const fs::path& archive, const fs::path& scratch) {
        make(archive, scratch);
        std::string bytes = ReadFile(archive);
        // Edits the bytes in place: the CRC case overwrites one byte and keeps the length, the
        // truncated case drops the second half.
        damage(bytes);
        WriteFile(archive, bytes);
    };
}

// The content of newly unpacked files is not compared, only their names, kinds and modes, so one
// filler serves many cases.
const std::string kImage(3000, 'G');

std::vector<HostileCase> Cases() {
    return {
        {"dots and absolute paths",
         Python("z.writestr('../up.bin', 'u')\n"
                "z.writestr('/tmp/cartivo-absolute.bin', 'a')\n"
                "z.writestr('a/../../../../dots.md', 'd')\n"
                "z.writestr('..\\\\..\\\\back.smd', 'b')\n"
                "z.writestr('..', 'only dots')"),
         {"UP.BIN", "CARTIVO-.BIN", "DOTS.MD", "BACK.SMD", "~1"}},
        {"symbolic links",
         Shell("echo game > game.bin && ln -s /etc/passwd link.bin && ln -s /tmp far.md && "
               "zip -q -y -X \"$ARCHIVE\" game.bin link.bin far.md"),
         {"GAME.BIN"}},
        // ZIP has no hard-link entry: zip stores each name of a hard-linked file whole.
        {"hard-linked files",
         Shell("echo game > game.bin && ln game.bin same.bin && "
               "zip -q -X \"$ARCHIVE\" game.bin same.bin"),
         {"GAME.BIN", "SAME.BIN"}},
        {"device and FIFO entries",
         Python("for name, kind in (('tty.bin', stat.S_IFCHR), ('disk.bin', stat.S_IFBLK),"
                " ('pipe.md', stat.S_IFIFO)):\n"
                "    i = zipfile.ZipInfo(name); i.create_system = 3\n"
                "    i.external_attr = (kind | 0o666) << 16; z.writestr(i, '')\n"
                "z.writestr('game.bin', 'g')"),
         // libarchive gives the FIFO entry as a file; it is written as the empty file it holds.
         {"GAME.BIN", "PIPE.MD"}},
        {"a bomb of 300 MiB of zeros",
         Shell("head -c 314572800 /dev/zero | zip -q -X \"$ARCHIVE\" -"),
         {},
         "more than 256 MiB"},
        {"a bomb of 10,001 entries",
         Python("for i in range(10001): z.writestr(f'{i}.bin', '')"),
         {},
         "more than 10000 entries"},
        {"a CRC error",
         Damaged(Python("z.writestr('game.bin', 'GGGGGGGGGG' * 10)"),
                 [](std::string& bytes) { bytes[bytes.find("GGGG") + 5] = 'X'; }),
         {},
         "game.bin"},
        {"a truncated archive",
         Damaged(Tool({{"a.bin", kImage}, {"b.bin", std::string(20000, 'b')}}, "-0"),
                 [](std::string& bytes) { bytes.resize(bytes.size() / 2); }),
         {},
         ""},
        {"a password with zip",
         Tool({{"game.bin", kImage}}, "-P secret"),
         {},
         "protected by a password"},
        {"AES with 7-Zip",
         SevenZip({{"game.bin", kImage}}, "-psecret -mem=AES256"),
         {},
         "protected by a password"},
        {"zip64 with zip", Tool({{"game.bin", kImage}}, "-fz"), {"GAME.BIN"}},
        {"zip64 with Python",
         Python("z.writestr('game.bin', 'g' * 3000)\n"
                "with z.open('big.md', 'w', force_zip64=True) as f: "
                "f.write(b'm' * 5000)"),
         {"GAME.BIN", "BIG.MD"}},
        {"data descriptors", Tool({{"game.bin", kImage}}, "-fd"), {"GAME.BIN"}},
        {"streamed from standard input", Shell("echo game | zip -q -X \"$ARCHIVE\" -"), {"-"}},
        {"stored", Tool({{"game.bin", kImage}}, "-0"), {"GAME.BIN"}},
        {"deflate", Tool({{"game.bin", kImage}}), {"GAME.BIN"}},
        {"bzip2", Python("z.writestr('game.bin', 'g' * 3000, zipfile.ZIP_BZIP2)"), {"GAME.BIN"}},
        {"lzma", Python("z.writestr('game.bin', 'g' * 3000, zipfile.ZIP_LZMA)"), {"GAME.BIN"}},
        {"bzip2 with 7-Zip", SevenZip({{"game.bin", kImage}}, "-mm=BZip2"), {"GAME.BIN"}},
        {"deflate64 with 7-Zip",
         SevenZip({{"game.bin", kImage}}, "-mm=Deflate64"),
         {},
         "deflation-64-bit"},
        {"names that differ in case only",
         Python("z.writestr('game.bin', 'a')\nz.writestr('GAME.BIN', 'b')\n"
                "z.writestr('Game.Bin', 'c')"),
         {"GAME.BIN", "GAME~1.BIN", "GAME~2.BIN"}},
        {"names equal once shortened",
         Tool({{"Sonic The Hedgehog 2.bin", "2"},
               {"Sonic The Hedgehog 3.bin", "3"},
               {"SONIC_~1.BIN", "taken"}}),
         {"SONIC_TH.BIN", "SONIC_~1.BIN", "SONIC_~2.BIN"}},
        {"device names",
         Python("for n in ('con.bin', 'Nul.md', 'AUX', 'prn.smd', 'com1.txt', 'LPT9.bin', "
                "'c\\u00f6n.bin'): z.writestr(n, n)"),
         {"_CON.BIN", "_NUL.MD", "_AUX", "_PRN.SMD", "_COM1.TXT", "_LPT9.BIN", "_CON~1.BIN"}},
        {"control characters",
         Python("z.writestr('a\\x01b.bin', '1')\nz.writestr('c\\nd.md', '2')\n"
                "z.writestr('e\\x7f\\r.smd', '3')"),
         {"A_B.BIN", "C_D.MD", "E__.SMD"}},
        {"the marker file's name", Python("z.writestr('gen_cv.tmp', 'evil')"), {"GEN_CV~1.TMP"}},
        // DOS drops dots after a name, so GAME.BIN. is GAME.BIN.
        {"trailing dots",
         Python("z.writestr('game.bin.', 'g')\nz.writestr('name...', 'n')\n"
                "z.writestr('x.md..', 'x')"),
         {"GAME.BIN", "NAME", "X.MD"}},
        {"an empty archive", Python(""), {}},
        {"accented names",
         Python("z.writestr('Pok\\u00e9mon Caf\\u00e9 (Japan).md', 'p')"),
         {"POKEMON_.MD"}},
    };
}

class HostileArchiveTest : public LauncherTest {
protected:
    // These can use prefix because the base class, which holds it, is constructed first.
    fs::path roms = prefix.driveC() / "ROMS";
    fs::path out = prefix.driveC() / "OUT";
    fs::path scratch = prefix.path() / "scratch";
};

// Beside the new files in the destination, the prefix tree stays as it was.
void ExpectOnlyNewFiles(const std::map<std::string, std::string>& before,
                        const std::map<std::string, std::string>& after, const std::string& folder,
                        const std::set<std::string>& names) {
    std::set<std::string> added;
    for (const auto& [path, what] : after) {
        // The folder itself may differ: new files can change its size, and CV.TMP does not exist
        // at all when the first snapshot is taken.
        if (path == folder)
            continue;
        const auto old = before.find(path);
        if (old != before.end()) {
            EXPECT_EQ(old->second, what) << path << " changed";
            continue;
        }
        // New paths must lie directly in the folder. UP.BIN in drive_c/OUT has that parent;
        // written through ../ it would have the parent drive_c and fail here.
        EXPECT_EQ(fs::path(path).parent_path().string(), folder) << path << " written";
        added.insert(fs::path(path).filename().string());
    }
    for (const auto& [path, what] : before)
        EXPECT_TRUE(after.contains(path)) << path << " removed";
    // Compares whole sets, so a missing name fails as well as a surplus one, and the order of
    // unpacking does not matter.
    EXPECT_EQ(added, names);
}

// Runs the unpacker as a program of the host and judges it by exit code, error output and the
// files it leaves.
TEST_F(HostileArchiveTest, EachUnpacksWholeOrFailsWithOneLine) {
    for (const HostileCase& c : Cases()) {
        SCOPED_TRACE(c.what);
        // Files left from the previous case would be in the first snapshot and so not count as
        // new.
        fs::remove_all(out);
        fs::remove_all(scratch);
        fs::create_directories(out);
        // Written before the snapshot, so it must come through unchanged; an entry named
        // gen_cv.tmp has to become GEN_CV~1.TMP beside it.
        WriteFile(out / "GEN_CV.TMP", "marker");
        const fs::path archive = roms / "CASE.ZIP";
        // The zip tool adds to an archive that exists, so entries of the last case would otherwise
        // stay in this one.
        fs::remove(archive);
        c.make(archive, scratch);
        fs::remove_all(scratch);
        // Taken once the archive is made, so the archive too must be the same after the unpack.
        const auto before = Snapshot(prefix.path());

        const int task =
            host.StartProgram("PKUNZIP C:\\ROMS\\CASE.ZIP C:\\OUT", host::WindowStyle::Minimized,
                              host::ErrorOutput::Capture, host::TaskFollowUp::Awaited);
        const auto end = host.WaitForTask(task, 60s);
        // Stops the test when the program has not ended within 60 seconds, as end is dereferenced
        // below.
        ASSERT_TRUE(end);
        const auto after = Snapshot(prefix.path());
        if (c.failure) {
            EXPECT_NE(end->exitCode, 0);
            // rfind from position 0 tests only the start of the text. With the single line break
            // counted next, this holds the message to one line.
            EXPECT_EQ(end->errorOutput.rfind("pkunzip: ", 0), 0u) << end->errorOutput;
            EXPECT_EQ(std::count(end->errorOutput.begin(), end->errorOutput.end(), '\n'), 1)
                << end->errorOutput;
            EXPECT_NE(end->errorOutput.find(c.failure), std::string::npos) << end->errorOutput;
            // A failure must not leave part of the work behind, even when some entries could be
            // read before the fault was met.
            ExpectOnlyNewFiles(before, after, "drive_c/OUT", {});
        } else {
            EXPECT_EQ(end->exitCode, 0) << end->errorOutput;
            EXPECT_EQ(end->errorOutput, "");
            ExpectOnlyNewFiles(before, after, "drive_c/OUT", c.names);
        }
        // The marker written above is among these entries, so it has to meet the same checks.
        for (const auto& entry : fs::directory_iterator(out)) {
            const std::string name = entry.path().filename().string();
            EXPECT_TRUE(IsDosName(name)) << name;
            // is_regular_file follows links, so a link to an ordinary file would pass without the
            // second test.
            EXPECT_TRUE(entry.is_regular_file() && !entry.is_symlink()) << name;
            // Mode 0644 whatever the archive asks for: pipe.md is stored with 0666 and must still
            // come out as 0644.
            EXPECT_EQ(fs::status(entry).permissions(),
                      fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                          fs::perms::others_read)
                << name;
        }
        // This path lies outside the prefix, where the snapshots cannot see it.
        EXPECT_FALSE(fs::exists("/tmp/cartivo-absolute.bin"));
    }
}

// Sends the same archives through the launcher, which must return the path of an image or show
// exactly one box.
TEST_F(HostileArchiveTest, RunShowsWhyAnArchiveCannotBeUnpacked) {
    for (const HostileCase& c : Cases()) {
        SCOPED_TRACE(c.what);
        boxes.shown.clear();
        fs::remove_all(scratch);
        const fs::path archive = roms / "CASE.ZIP";
        fs::remove(archive);
        c.make(archive, scratch);
        fs::remove_all(scratch);
        // The unpack folder is removed before the snapshot, so all that is in it afterwards counts
        // as new, the launcher's marker included.
        fs::remove_all(prefix.driveC() / "CV.TMP");
        const auto before = Snapshot(prefix.path());

        const std::optional<std::string> image = launcher.UnpackCartridge("C:\\ROMS\\CASE.ZIP", 1);
        auto after = Snapshot(prefix.path());
        // The first Run makes the lock file that gives this launcher the unpack folder.
        if (!before.contains("CV.TMP.lock")) {
            // Checks that the lock file was made and takes it out of the snapshot, where it would
            // count as a file written outside the folder. Later cases find it in both snapshots.
            EXPECT_EQ(after.erase("CV.TMP.lock"), 1u);
        }
        std::set<std::string> expected = c.failure ? std::set<std::string>{} : c.names;
        // The marker is expected after a failed unpack too.
        expected.insert("GEN_CV.TMP");
        ExpectOnlyNewFiles(before, after, "drive_c/CV.TMP", expected);
        // Shows that the marker is the launcher's own, not the text of an entry that carried its
        // name.
        EXPECT_EQ(ReadFile(prefix.driveC() / "CV.TMP" / "GEN_CV.TMP").rfind("[Genesis Cartivo]", 0),
                  0u);
        // The expected names are already in upper case, so these three spellings are enough. A
        // name like - or GEN_CV~1.TMP is no image.
        const bool hasImage = std::any_of(c.names.begin(), c.names.end(), [](const auto& n) {
            const std::string extension = fs::path(n).extension().string();
            return extension == ".BIN" || extension == ".MD" || extension == ".SMD";
        });
        if (!c.failure && hasImage) {
            ASSERT_TRUE(image.has_value());
            // Asks only that the image lies in the unpack folder, not which one is picked when the
            // archive holds several.
            EXPECT_EQ(image->rfind("C:\\CV.TMP\\", 0), 0u);
            EXPECT_TRUE(boxes.shown.empty());
            continue;
        }
        // Reached by archives that fail and by those that unpack but hold no image; both must end
        // in a box.
        EXPECT_FALSE(image.has_value());
        // Has to stop the test on a wrong count, because front() on an empty list is undefined.
        ASSERT_EQ(boxes.shown.size(), 1u);
        const std::string& text = boxes.shown.front().text;
        // The carriage return right after the path shows that the reason begins on a line of its
        // own.
        EXPECT_EQ(text.rfind("Cannot unpack C:\\ROMS\\CASE.ZIP\r", 0), 0u) << text;
        EXPECT_EQ(text.find('\n'), std::string::npos) << text;
        // A failed unpack must pass on the unpacker's reason; a good one without an image says
        // what the archive lacks.
        if (c.failure)
            EXPECT_NE(text.find(c.failure), std::string::npos) << text;
        else
            EXPECT_NE(text.find("holds no"), std::string::npos) << text;
    }
}

}  // namespace
}  // namespace cartivo::test
