// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/launch/fake_launcher_fixture.h"
#include "tests/launch/packed_image_cases.h"

using namespace std::chrono_literals;

namespace cartivo::test {
namespace {

using host::HostErrorNumber;
using launch::CheckBox;
using Files = std::vector<std::pair<std::string, std::string>>;

// Runs packed images through the launcher on a fake host, where the unpacker is a script and no
// real process starts. It instantiates the shared cases for the fake fixture, then adds tests of
// failing unpackers, a lock held elsewhere and the choice among several images. A test scripts
// PKUNZIP, calls Run or UnpackCartridge, and then reads the boxes shown and the host's record of
// starts, stops, waits and changes. The two helpers here build scripts for an unpacker that ends
// with a given exit code and for one that never ends.
ScriptedProgram EndingWith(int exitCode, const std::string& errorOutput = "") {
    ScriptedProgram program;
    program.end.exitCode = exitCode;
    program.end.errorOutput = errorOutput;
    return program;
}

ScriptedProgram Hanging() {
    ScriptedProgram program;
    program.hangs = true;
    return program;
}

// FakeHost is here only the prefix of the generated test names; FakeLauncher is the fixture that
// the suite derives from.
INSTANTIATE_TYPED_TEST_SUITE_P(FakeHost, PackedImageCases, FakeLauncher);

// Packed runs that only the fake host can stage: scripted unpackers that fail or hang, locks
// another launcher holds, and recorded starts and changes.
class PackedImageOnFakeHost : public FakeLauncherTest {
protected:
    PackedImageOnFakeHost() {
        host.AddFile("C:\\SEGA\\GENEM\\genem.exe", "emulator");
        // The content need not be a real archive, since the scripted unpacker does not read it.
        host.AddFile("C:\\ROMS\\GAME.ZIP", "archive");
        controls.emulatorPath = "C:\\SEGA\\GENEM\\genem.exe";
        controls.language = "1 - USA text in game";
        controls.imagePath = "C:\\ROMS\\GAME.ZIP";
        controls.checks[CheckBox::ZipSupport] = 1;
    }

    // An unpacker that writes the files into the folder its command line names last.
    void UnpackerWrites(const Files& files, host::TaskEnd end = {}) {
        ScriptedProgram unpacker;
        // The files are captured by value because the script runs later, inside Run, when the
        // caller's temporary list is gone.
        unpacker.work = [files](FakeHost& machine, const std::string& commandLine) {
            // Takes what follows the last blank: "PKUNZIP C:\ROMS\GAME.ZIP C:\CV.TMP" gives
            // C:\CV.TMP. This holds as long as the unpack folder has no blank in its name.
            const std::string folder = commandLine.substr(commandLine.rfind(' ') + 1);
            for (const auto& [name, content] : files)
                machine.AddFile(folder + "\\" + name, content);
        };
        unpacker.end = end;
        host.ScriptProgram("PKUNZIP", unpacker);
    }

    // The image path the emulator was given, or nothing when it did not start.
    std::optional<std::string> LaunchedImage() const {
        for (const StartedProgram& start : host.started) {
            // Matches only the flags of the settings used in this fixture. A test that changed the
            // frame or ticked another flag would get nothing here even though the emulator had
            // started.
            const std::string flags = "genem.exe -frame 2 -nojoy ";
            if (start.commandLine.starts_with(flags))
                return start.commandLine.substr(flags.size());
        }
        return std::nullopt;
    }

    // The caller must have emptied boxes.shown, and host.started too if an emulator ran earlier,
    // because exactly one box and no emulator start are expected.
    void ExpectUnpackFailure(const std::string& mention) {
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].style, host::box::StopIcon);
        EXPECT_EQ(boxes.shown[0].title, "ZIP support");
        // Searching backwards from position 0 can match only at the start, so this asks for a
        // prefix.
        EXPECT_EQ(boxes.shown[0].text.rfind("Cannot unpack C:\\ROMS\\GAME.ZIP\r", 0), 0u)
            << boxes.shown[0].text;
        EXPECT_NE(boxes.shown[0].text.find(mention), std::string::npos) << boxes.shown[0].text;
        EXPECT_EQ(LaunchedImage(), std::nullopt) << "the emulator must not start";
        EXPECT_EQ(host.TaskCount(), 0u);
    }
};

TEST_F(PackedImageOnFakeHost, TheUnpackerIsAwaitedFromTheFormerFolderAndItsImageLaunched) {
    host.AddFolder("C:\\WORK");
    // A folder that belongs to neither the emulator nor the archive, so the directory checked
    // below can only be the one that was current when Run was called.
    host.ChangeDirectory("C:\\WORK");
    UnpackerWrites({{"game.smd", "smd"}, {"game.bin", "bin"}});
    launcher.Run();
    EXPECT_TRUE(boxes.shown.empty()) << boxes.shown.front().text;
    ASSERT_EQ(host.started.size(), 2u);
    EXPECT_EQ(host.started[0].commandLine, "PKUNZIP C:\\ROMS\\GAME.ZIP C:\\CV.TMP");
    EXPECT_EQ(host.started[0].directory, "C:\\WORK");
    EXPECT_EQ(host.started[0].style, host::WindowStyle::Minimized);
    EXPECT_EQ(host.started[0].errors, host::ErrorOutput::Capture);
    EXPECT_EQ(host.started[0].followUp, host::TaskFollowUp::Awaited);
    // A single entry: the launcher waits for the unpacker but not for the emulator.
    EXPECT_EQ(host.waitLimits, std::vector<std::chrono::milliseconds>{60s});
    EXPECT_EQ(LaunchedImage(), "C:\\CV.TMP\\game.bin");
    EXPECT_EQ(host.Content("C:\\CV.TMP\\GEN_CV.TMP"),
              "[Genesis Cartivo]\r\nDon't delete me !\r\nI'll be deleted later...\r\n"
              "C:\\ROMS\\GAME.ZIP\r\n");
    EXPECT_EQ(controls.log,
              (std::vector<std::string>{"Text4=C:\\SEGA\\GENEM\\genem.exe", "Busy", "NotBusy"}));
    EXPECT_EQ(host.TaskCount(), 0u);
}

TEST_F(PackedImageOnFakeHost, AFolderAnotherLauncherHoldsIsLeftAsItIs) {
    host.AddFile("C:\\CV.TMP\\THEIRS.BIN", "their image");
    (*host.heldLocks)[launch::kUnpackLockName] = "/home/other/ROMS/Cartivo.ini";
    UnpackerWrites({{"game.bin", "bin"}});
    launcher.Run();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text,
              "Cannot unpack C:\\ROMS\\GAME.ZIP\rC:\\CV.TMP is in use by "
              "another Cartivo, which runs on /home/other/ROMS/Cartivo.ini\rQuit that "
              "Cartivo first, or run the image from it.");
    EXPECT_TRUE(host.started.empty()) << host.started.front().commandLine;
    // Not even a marker is written or deleted while the other launcher holds the lock.
    EXPECT_TRUE(host.changes.empty()) << host.changes.front();

    // Quit clears the unpack folder too, so it must also respect the lock.
    launcher.Quit();
    EXPECT_EQ(host.Content("C:\\CV.TMP\\THEIRS.BIN"), "their image");

    // Once the other launcher is gone, the folder is this one's to clear and fill.
    host.heldLocks->clear();
    boxes.shown.clear();
    launcher.Run();
    EXPECT_TRUE(boxes.shown.empty()) << boxes.shown.front().text;
    EXPECT_FALSE(host.Exists("C:\\CV.TMP\\THEIRS.BIN"));
    EXPECT_EQ(LaunchedImage(), "C:\\CV.TMP\\game.bin");
    EXPECT_TRUE(host.heldLocks->contains(launch::kUnpackLockName)) << "kept while the window lives";
}

TEST_F(PackedImageOnFakeHost, TheImageIsTheFirstBinThenMdThenSmdInByteOrder) {
    struct Case {
        Files files;
        std::string expected;
    };
    // In bytes, _ is 95 and comes after A (65) and B (66), so A.BIN wins the third case; compared
    // in lower case, _ would come before a (97). The ending must match as a whole: neither
    // game.mgd nor W.MD.TXT counts as an .MD image.
    const std::vector<Case> cases = {
        {{{"B.SMD", "s"}, {"A.MD", "m"}}, "C:\\CV.TMP\\A.MD"},
        {{{"Z.SMD", "s"}, {"Y.MD", "m"}, {"X.BIN", "b"}}, "C:\\CV.TMP\\X.BIN"},
        {{{"B.BIN", "1"}, {"A.BIN", "2"}, {"_.BIN", "3"}}, "C:\\CV.TMP\\A.BIN"},
        {{{"ONLY.SMD", "s"}, {"NOTES.TXT", "t"}}, "C:\\CV.TMP\\ONLY.SMD"},
        // Byte order, not the listings' order that ignores case.
        {{{"a.bin", "l"}, {"B.BIN", "u"}}, "C:\\CV.TMP\\B.BIN"},
        {{{"game.mgd", "g"}, {"x.smd", "s"}, {"W.MD.TXT", "t"}}, "C:\\CV.TMP\\x.smd"},
        // Last: the hidden file stays through the clearing, and with it the folder.
        {{{".HIDDEN.BIN", "h"}, {"SEEN.MD", "m"}}, "C:\\CV.TMP\\SEEN.MD"},
    };
    for (const Case& c : cases) {
        // The cases share one unpack folder, so each also relies on the clearing: an A.BIN left
        // from the third would beat ONLY.SMD in the fourth.
        UnpackerWrites(c.files);
        EXPECT_EQ(launcher.UnpackCartridge("C:\\ROMS\\GAME.ZIP", 1), c.expected);
    }
    EXPECT_TRUE(boxes.shown.empty()) << boxes.shown.front().text;
}

TEST_F(PackedImageOnFakeHost, AnUnpackerThatFailsHangsOrCannotStartIsReported) {
    struct Case {
        const char* name;
        ScriptedProgram unpacker;
        bool starts;
        const char* mention;
    };
    const Case cases[] = {
        {"first line of its errors", EndingWith(3, "PKUNZIP: bad CRC in GAME.BIN\nmore\n"), true,
         "\rPKUNZIP: bad CRC in GAME.BIN"},
        {"exit code alone", EndingWith(9), true, "failed with exit code 9."},
        {"hangs", Hanging(), true, "did not finish within 60 seconds and was stopped."},
        {"not found", EndingWith(0), false, "The unpacker cannot be started: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.shown.clear();
        // The checks below count stops and look for an emulator among the starts, so both records
        // must hold this case alone.
        host.started.clear();
        host.stopped.clear();
        host.ScriptProgram("PKUNZIP", c.unpacker);
        // The loop sets this failure and does not take it back, so the case that needs it comes
        // last.
        if (!c.starts)
            host.FailOn(Operation::Start, "PKUNZIP", HostErrorNumber::FileNotFound);
        launcher.Run();
        ExpectUnpackFailure(c.mention);
        EXPECT_EQ(host.stopped.size(), c.unpacker.hangs ? 1u : 0u);
        EXPECT_TRUE(host.Exists("C:\\CV.TMP\\GEN_CV.TMP")) << "left for the next clearing";
        // The log grows over all cases, so only its end is looked at. The emulator path is shown
        // before the unpacker is started, and an unpacker that cannot start never makes the window
        // busy.
        EXPECT_EQ(controls.log.back(), c.starts ? "NotBusy" : "Text4=C:\\SEGA\\GENEM\\genem.exe");
    }
}

TEST_F(PackedImageOnFakeHost, AnArchiveWithoutAnImageOrAFolderThatCannotBePreparedIsReported) {
    UnpackerWrites({{"README.TXT", "text"}});
    launcher.Run();
    ExpectUnpackFailure("The archive holds no .BIN, .MD or .SMD cartridge image.");

    boxes.shown.clear();
    // The file unpacked by the first run now blocks the clearing, so the second run fails while it
    // prepares the folder.
    host.SetReadOnly("C:\\CV.TMP\\README.TXT");
    launcher.Run();
    ExpectUnpackFailure("The unpack folder C:\\CV.TMP cannot be prepared: ");
    EXPECT_NE(boxes.shown[0].text.find("read-only"), std::string::npos);
    EXPECT_EQ(host.Content("C:\\CV.TMP\\README.TXT"), "text") << "nothing lost";
}

}  // namespace
}  // namespace cartivo::test
