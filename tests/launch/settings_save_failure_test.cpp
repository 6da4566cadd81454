// SPDX-License-Identifier: GPL-3.0-or-later
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>

#include "tests/launch/launcher_fixture.h"

namespace fs = std::filesystem;

namespace cartivo::test {
namespace {

const char* const kOldFile =
    "[Genesis Cartivo for Windows 95 V1.3] by R.DORVANE\r\nC:\\SEGA\\GENESIS\\GENEM.EXE\r\n"
    "1 - USA text in game\r\n2\r\n0\r\n0\r\n100\r\n100\r\n0\r\n0\r\n0\r\n";

// A small tmpfs mounted on a folder for the life of the object, so that a write can meet a
// really full disk. Mounting needs root (or CAP_SYS_ADMIN); error() says why it failed.
class SmallTmpfs {
public:
    explicit SmallTmpfs(const fs::path& at) : at_(at) {
        fs::create_directories(at_);
        if (::mount("tmpfs", at_.c_str(), "tmpfs", 0, "size=64k,mode=0755") != 0)
            error_ = std::strerror(errno);
    }
    ~SmallTmpfs() {
        if (error_.empty())
            ::umount2(at_.c_str(), MNT_DETACH);
    }
    SmallTmpfs(const SmallTmpfs&) = delete;
    SmallTmpfs& operator=(const SmallTmpfs&) = delete;

    const std::string& error() const { return error_; }

    // Fills what is left with one file, so the next block that a write needs is not there.
    void Fill() const {
        const int fd = ::open((at_ / "filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        const std::string block(4096, 'f');
        while (::write(fd, block.data(), block.size()) > 0) {
        }
        ::close(fd);
    }

private:
    fs::path at_;
    std::string error_;
};

// One way for the save at Quit to fail: how the folder is made before start-up, how it is
// broken after, what the user must be told, and what must stay as it was.
struct FailingSave {
    std::string folder;
    std::function<void(const fs::path& folder)> breakIt;
    std::string reason;
    std::function<void(const fs::path& folder)> expectKept;
    // What the user changed in the window beyond the usual, when anything.
    std::function<void(RecordingControls& window)> edit;
};

void ExpectOldFileKept(const fs::path& folder) {
    EXPECT_EQ(ReadFile(folder / "Cartivo.ini"), kOldFile);
}

void MakeReadOnly(const fs::path& path) {
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_exec);
}

class SettingsSaveFailureTest : public LauncherTest {
protected:
    // Starts in the folder, with the old settings file there, breaks the save and quits.
    void ExpectSaveFails(const FailingSave& save) {
        SCOPED_TRACE(save.folder);
        const fs::path folder = prefix.driveC() / save.folder;
        fs::create_directories(folder);
        WriteFile(folder / "Cartivo.ini", kOldFile);
        host.ChangeDirectory("C:\\" + save.folder);
        RecordingControls window;
        launch::Launcher started(host, desktop, window);
        ASSERT_TRUE(started.LoadSettings());
        // Longer than the old file by more than a block, so the new text needs new space.
        window.emulatorPath = "C:\\EMU\\" + std::string(9000, 'E') + ".EXE";
        window.frames = 77;
        if (save.edit)
            save.edit(window);
        save.breakIt(folder);
        // What a packed Run left: Quit clears it before it saves, whatever the save does.
        const fs::path unpack = prefix.driveC() / "CV.TMP";
        WriteFile(unpack / "GEN_CV.TMP", "marker");
        WriteFile(unpack / "GAME.BIN", "image");
        boxes.shown.clear();
        const int endsBefore = endCount;

        boxes.answers = {host::box::PressedCancel};
        EXPECT_EQ(started.Quit(), launch::QuitOutcome::BackToWindow);
        EXPECT_EQ(endCount, endsBefore);
        ASSERT_EQ(boxes.shown.size(), 1u);
        const ShownBox& box = boxes.shown.front();
        EXPECT_EQ(box.title, "Quit");
        EXPECT_EQ(box.style, host::box::OkCancel + host::box::StopIcon);
        EXPECT_NE(box.text.find("C:\\" + save.folder + "\\Cartivo.ini"), std::string::npos)
            << box.text;
        EXPECT_NE(box.text.find(save.reason), std::string::npos) << box.text;
        save.expectKept(folder);
        EXPECT_FALSE(fs::exists(unpack)) << "Cancel goes back to a window whose unpack "
                                            "folder is already cleared";
        for (const auto& entry : fs::directory_iterator(folder)) {
            EXPECT_FALSE(entry.path().filename().string().starts_with(".Cartivo.ini"))
                << "a half-written copy was left: " << entry.path();
        }
    }
};

TEST_F(SettingsSaveFailureTest, EverySaveThatFailsKeepsTheOldFileAndSaysWhy) {
    const FailingSave saves[] = {
        {"ROFILE",
         [](const fs::path& f) { MakeReadOnly(f / "Cartivo.ini"); },
         "read-only",
         ExpectOldFileKept,
         {}},
        {"RODIR",
         [](const fs::path& f) {
             MakeReadOnly(f / "Cartivo.ini");
             MakeReadOnly(f);
         },
         "read-only",
         ExpectOldFileKept,
         {}},
        {"ISDIR",
         [](const fs::path& f) {
             fs::remove(f / "Cartivo.ini");
             fs::create_directory(f / "Cartivo.ini");
         },
         "it is a folder",
         [](const fs::path& f) {
             EXPECT_TRUE(fs::is_directory(f / "Cartivo.ini"));
             EXPECT_TRUE(fs::is_empty(f / "Cartivo.ini"));
         },
         {}},
        {"FIFO",
         [](const fs::path& f) {
             fs::remove(f / "Cartivo.ini");
             ASSERT_EQ(::mkfifo((f / "Cartivo.ini").c_str(), 0644), 0);
         },
         "it is a pipe (FIFO)",
         [](const fs::path& f) {
             EXPECT_EQ(fs::status(f / "Cartivo.ini").type(), fs::file_type::fifo);
         },
         {}},
        {"LINK",
         [](const fs::path& f) {
             const fs::path target = f.parent_path() / "TARGET" / "real.ini";
             fs::create_directories(target.parent_path());
             fs::rename(f / "Cartivo.ini", target);
             fs::create_symlink(target, f / "Cartivo.ini");
             MakeReadOnly(target);
         },
         "read-only",
         [](const fs::path& f) {
             EXPECT_TRUE(fs::is_symlink(f / "Cartivo.ini"));
             EXPECT_EQ(ReadFile(f.parent_path() / "TARGET" / "real.ini"), kOldFile);
         },
         {}},
        // Texts the next start could not read back are not written.
        {"LONGLANG", [](const fs::path&) {}, "more than 4 MiB", ExpectOldFileKept,
         [](RecordingControls& window) { window.language = std::string(4 * 1024 * 1024, 'L'); }},
        {"LONGPATH", [](const fs::path&) {}, "more than 4 MiB", ExpectOldFileKept,
         [](RecordingControls& window) {
             window.emulatorPath = "C:\\" + std::string(5 * 1024 * 1024, 'P');
         }},
    };
    for (const FailingSave& save : saves)
        ExpectSaveFails(save);
}

TEST_F(SettingsSaveFailureTest, AFullDiskFailsBeforeAByteOfTheOldFileChanges) {
    // A writable folder takes a new copy that replaces the old file; a read-only one with a
    // writable file has it rewritten in place, where the space is reserved first.
    SmallTmpfs beside(prefix.driveC() / "FULL");
    if (!beside.error().empty())
        GTEST_SKIP() << "cannot mount a tmpfs to fill: " << beside.error();
    SmallTmpfs inPlace(prefix.driveC() / "FULLRO");
    ASSERT_EQ(inPlace.error(), "");
    const FailingSave saves[] = {
        {"FULL",
         [&](const fs::path&) { beside.Fill(); },
         "No space left on device",
         ExpectOldFileKept,
         {}},
        {"FULLRO",
         [&](const fs::path& f) {
             inPlace.Fill();
             MakeReadOnly(f);
         },
         "No space left on device",
         ExpectOldFileKept,
         {}},
    };
    for (const FailingSave& save : saves)
        ExpectSaveFails(save);

    // With room again, the in-place rewrite goes through whole and cuts the file to its length.
    fs::permissions(prefix.driveC() / "FULLRO", fs::perms::owner_write, fs::perm_options::add);
    fs::remove(prefix.driveC() / "FULLRO" / "filler");
    MakeReadOnly(prefix.driveC() / "FULLRO");
    host.ReplaceTextFile("C:\\FULLRO\\Cartivo.ini", {"short"});
    EXPECT_EQ(ReadFile(prefix.driveC() / "FULLRO" / "Cartivo.ini"), "short\r\n");
}

TEST_F(SettingsSaveFailureTest, AFirstStartOnAFullDiskLeavesNoSettingsFileCutShort) {
    SmallTmpfs disk(prefix.driveC() / "FULLNEW");
    if (!disk.error().empty())
        GTEST_SKIP() << "cannot mount a tmpfs to fill: " << disk.error();
    disk.Fill();
    host.ChangeDirectory("C:\\FULLNEW");
    launcher.LoadSettings();
    EXPECT_FALSE(fs::exists(prefix.driveC() / "FULLNEW" / "Cartivo.ini"))
        << "a cut-short file would be read as whole at the next start, and never offered again";
    const bool told = std::any_of(boxes.shown.begin(), boxes.shown.end(), [](const auto& box) {
        return box.text.find("Cartivo.ini") != std::string::npos &&
               box.text.find("No space left on device") != std::string::npos;
    });
    EXPECT_TRUE(told);
}

// Files that are not ordinary files: start-up must not hang on them or read them without end,
// and Quit must not hang either. Each is left as it was.
TEST_F(SettingsSaveFailureTest, APipeOrADeviceAsTheSettingsFileIsReportedAtStartUpAndQuit) {
    struct Case {
        std::string folder;
        std::function<void(const fs::path& file)> make;
        std::string kind;
        std::function<void(const fs::path& file)> expectKept;
    };
    const Case cases[] = {
        {"FIFO", [](const fs::path& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0); },
         "it is a pipe (FIFO)",
         [](const fs::path& file) { EXPECT_EQ(fs::status(file).type(), fs::file_type::fifo); }},
        {"ZERO", [](const fs::path& file) { fs::create_symlink("/dev/zero", file); },
         "it is a device",
         [](const fs::path& file) { EXPECT_EQ(fs::read_symlink(file), "/dev/zero"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        const fs::path file = prefix.driveC() / c.folder / "Cartivo.ini";
        fs::create_directories(file.parent_path());
        c.make(file);
        host.ChangeDirectory("C:\\" + c.folder);
        boxes.shown.clear();
        RecordingControls window;
        launch::Launcher started(host, desktop, window);

        ASSERT_TRUE(started.LoadSettings());
        ASSERT_GE(boxes.shown.size(), 2u);
        EXPECT_EQ(boxes.shown[0].title, "Ouch!") << "only an ordinary file counts as there";
        EXPECT_EQ(boxes.shown[1].title, "Cartivo.ini");
        EXPECT_NE(boxes.shown[1].text.find("Cannot write Cartivo.ini: " + c.kind),
                  std::string::npos)
            << boxes.shown[1].text;
        EXPECT_EQ(window.emulatorPath, "C:\\SEGA\\GENESIS\\GENEM.EXE") << "defaults are used";
        c.expectKept(file);

        boxes.shown.clear();
        boxes.answers = {host::box::PressedOk};
        EXPECT_EQ(started.Quit(), launch::QuitOutcome::Ended);
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_NE(boxes.shown[0].text.find("C:\\" + c.folder + "\\Cartivo.ini: " + c.kind),
                  std::string::npos)
            << boxes.shown[0].text;
        c.expectKept(file);
    }
}

}  // namespace
}  // namespace cartivo::test
