// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The packed-image cases that hold on every host, each run on the fake host and on the real
// one: the suite is instantiated once per test program, for the host that program tests.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "launch/launcher.h"

namespace cartivo::test {

// Runs the same packed-image scenarios on whichever launcher fixture is given as the type
// parameter. The suite derives from that fixture and works through what it offers: making files
// and archives, a launcher with its controls and boxes, and a record of starts and file changes.
// The constructor sets up an emulator and ticks ZIP support, so a test mostly has to name an image
// and call Run, or call Quit. A test program that includes this header instantiates the suite with
// its own fixture.
template <typename Launcher>
class PackedImageCases : public ::testing::Test, public Launcher {
protected:
    PackedImageCases() {
        // The base class depends on the template parameter, so its members are found only through
        // this->; a bare controls would not compile.
        this->AddEmulator("C:\\SEGA\\GENEM", "genem.exe");
        this->controls.emulatorPath = "C:\\SEGA\\GENEM\\genem.exe";
        this->controls.language = "1 - USA text in game";
        this->controls.checks[launch::CheckBox::ZipSupport] = 1;
    }

    // The image path of the emulator's last run.
    std::string LaunchedImage() {
        const EmulatorRun run = this->TakeLastRun("C:\\SEGA\\GENEM");
        // The image is the last argument. A run without arguments gives an empty string, so back()
        // is not called on an empty vector.
        return run.arguments.empty() ? std::string() : run.arguments.back();
    }
};

TYPED_TEST_SUITE_P(PackedImageCases);

TYPED_TEST_P(PackedImageCases, WhatCountsAsPacked) {
    for (const char* archive :
         {"C:\\ROMS\\GAME.ZIP", "C:\\ROMS\\game.zip", "C:\\ROMS\\GAME.Zip", "C:\\ROMS\\GAMEZIP"}) {
        // On a host that ignores case, GAME.ZIP already answers for the next two spellings, and
        // they are not added again.
        if (!this->Exists(archive))
            this->AddArchive(archive, {{"x.md", "md"}});
    }
    this->AddFile("C:\\ROMS\\GAME.BIN", "image");
    struct Case {
        const char* image;
        bool zipSupport;
        const char* launched;
    };
    // The last three letters decide, in upper or lower case and without need of a dot, so GAMEZIP
    // is unpacked. The bare name ZIP counts as packed too, and ends in a box because there is no
    // such archive.
    const Case cases[] = {
        {"C:\\ROMS\\game.zip", true, "C:\\CV.TMP\\X.MD"},
        {"C:\\ROMS\\GAME.Zip", true, "C:\\CV.TMP\\X.MD"},
        {"C:\\ROMS\\GAMEZIP", true, "C:\\CV.TMP\\X.MD"},
        {"C:\\ROMS\\GAME.ZIP", false, "C:\\ROMS\\GAME.ZIP"},
        {"C:\\ROMS\\GAME.BIN", true, "C:\\ROMS\\GAME.BIN"},
        {"ZIP", true, ""},
    };
    for (const Case& c : cases) {
        this->boxes.shown.clear();
        this->controls.imagePath = c.image;
        this->controls.checks[launch::CheckBox::ZipSupport] = c.zipSupport;
        // The relative name ZIP depends on the current directory, so each case is started from the
        // root of C:.
        this->host.ChangeDirectory("C:\\");
        this->launcher.Run();
        if (*c.launched) {
            EXPECT_TRUE(this->boxes.shown.empty())
                << c.image << ": " << this->boxes.shown.front().text;
            const bool unpacked = std::string(c.launched).starts_with("C:\\CV.TMP");
            // A packed image takes two starts, the unpacker and then the emulator; an image passed
            // on as it is takes one.
            this->ExpectStartCount(unpacked ? 2u : 1u);
            EXPECT_EQ(this->LaunchedImage(), c.launched) << c.image << " " << c.zipSupport;
        } else {
            EXPECT_EQ(this->boxes.shown.size(), 1u) << "no archive named ZIP in C:\\";
            this->ExpectNoRunIn("C:\\SEGA\\GENEM");
        }
    }
}

TYPED_TEST_P(PackedImageCases, QuitClearsTheUnpackFolderOrReportsAndStillSaves) {
    EXPECT_EQ(this->launcher.Quit(), launch::QuitOutcome::Ended)
        << "no unpack folder: nothing to do";
    EXPECT_TRUE(this->boxes.shown.empty());
    this->ExpectChanges({"write C:\\Cartivo.ini"});

    this->AddFile("C:\\CV.TMP\\GEN_CV.TMP", "marker");
    this->AddFile("C:\\CV.TMP\\GAME.BIN", "image");
    EXPECT_EQ(this->launcher.Quit(), launch::QuitOutcome::Ended);
    EXPECT_FALSE(this->Exists("C:\\CV.TMP"));
    EXPECT_TRUE(this->boxes.shown.empty());

    for (const char* kept : {"C:\\CV.TMP\\SUB", "C:\\CV.TMP\\.kept"}) {  // hidden, yet not the
                                                                         // unpacker's
        SCOPED_TRACE(kept);
        this->boxes.shown.clear();
        this->AddFolder(kept);
        // The clearing deletes the marker before it fails on the kept folder, so each round needs
        // a new one.
        this->AddFile("C:\\CV.TMP\\GEN_CV.TMP", "marker");
        // Removed so that finding it again proves that this very Quit wrote it.
        this->Remove("C:\\Cartivo.ini");
        this->ForgetChanges();
        EXPECT_EQ(this->launcher.Quit(), launch::QuitOutcome::Ended);
        ASSERT_EQ(this->boxes.shown.size(), 1u);
        EXPECT_EQ(this->boxes.shown[0].title, "Quit");
        EXPECT_NE(this->boxes.shown[0].text.find("Cannot clear the unpack folder C:\\CV.TMP"),
                  std::string::npos)
            << this->boxes.shown[0].text;
        EXPECT_TRUE(this->host.IsDirectory(kept));
        EXPECT_TRUE(this->Exists("C:\\Cartivo.ini")) << "the settings are still saved";
        this->ExpectChanges({"delete C:\\CV.TMP\\GEN_CV.TMP", "write C:\\Cartivo.ini"});
        this->host.RemoveDirectory(kept);
    }
    // Two calls before the loop and one for each kept folder: a clearing that fails does not keep
    // the launcher from ending.
    EXPECT_EQ(this->EndCount(), 4);
}

TYPED_TEST_P(PackedImageCases, ALeftoverUnpackFolderIsClearedFirstLeftoversAndAll) {
    this->AddFile("C:\\CV.TMP\\GEN_CV.TMP", "old marker");
    // Sorts before ZZZ.BIN, so it would be the image launched if it outlived the clearing.
    this->AddFile("C:\\CV.TMP\\AAA.BIN", "old image");
    this->AddFile("C:\\CV.TMP\\.pkunzip-abc123\\PART.BIN", "half");
    this->AddArchive("C:\\ROMS\\NEW.ZIP", {{"zzz.bin", "new image"}});
    this->controls.imagePath = "C:\\ROMS\\NEW.ZIP";
    this->launcher.Run();
    EXPECT_TRUE(this->boxes.shown.empty()) << this->boxes.shown.front().text;
    EXPECT_EQ(this->LaunchedImage(), "C:\\CV.TMP\\ZZZ.BIN");
    EXPECT_FALSE(this->Exists("C:\\CV.TMP\\AAA.BIN"));
    EXPECT_EQ(this->Entries("C:\\CV.TMP"), (std::vector<std::string>{"GEN_CV.TMP", "ZZZ.BIN"}));
    this->ExpectChanges({"delete C:\\CV.TMP\\AAA.BIN", "delete C:\\CV.TMP\\GEN_CV.TMP",
                         "remove C:\\CV.TMP\\.pkunzip-abc123", "remove C:\\CV.TMP",
                         "make C:\\CV.TMP", "write C:\\CV.TMP\\GEN_CV.TMP"});
}

// googletest checks this list against the tests defined above, so a new TYPED_TEST_P must be added
// here as well.
REGISTER_TYPED_TEST_SUITE_P(PackedImageCases, ALeftoverUnpackFolderIsClearedFirstLeftoversAndAll,
                            WhatCountsAsPacked, QuitClearsTheUnpackFolderOrReportsAndStillSaves);

}  // namespace cartivo::test
