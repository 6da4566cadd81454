// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The start-up cases that hold on every host, each run on the fake host and on the real one:
// the suite is instantiated once per test program, for the host that program tests.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "launch/launcher.h"

namespace cartivo::test {

// Checks what a launcher reads, shows and writes from start-up to Quit, in cases written once for
// any fixture type that offers the same helpers. A case puts files in place, calls LoadSettings,
// and then compares the message boxes, the controls and the recorded changes with exact values;
// some go on to Quit, since that is when changed settings are saved. The text below is byte for
// byte what a first start writes, and other tests use it as a ready settings file.
inline constexpr const char* kDefaultSettingsFile =
    "[Genesis Cartivo for Windows 95 V1.3] by R.DORVANE\r\nC:\\SEGA\\GENESIS\\GENEM.EXE\r\n"
    "1 - USA text in game\r\n2\r\n0\r\n0\r\n100\r\n100\r\n0\r\n0\r\n0\r\n";

// The fixture is a base that depends on the template parameter, so the cases must reach its
// members through `this->`; a bare name would not be looked up there.
template <typename Launcher>
class StartupCases : public ::testing::Test, public Launcher {};

TYPED_TEST_SUITE_P(StartupCases);

TYPED_TEST_P(StartupCases, FirstStartCreatesTheDefaultFileAndWarnsAboutTheEmulator) {
    ASSERT_TRUE(this->launcher.LoadSettings());
    EXPECT_EQ(this->Content("C:\\Cartivo.ini"), kDefaultSettingsFile);
    this->ExpectChanges({"write C:\\Cartivo.ini"});
    // The question comes first; the warning follows because the default settings name an emulator
    // that is not there. No answer is scripted, and the question counts as accepted.
    ASSERT_EQ(this->boxes.shown.size(), 2u);
    EXPECT_EQ(this->boxes.shown[0].text,
              "Cartivo.ini not found !\rMust be in the same directory of Genesis Cartivo !\r"
              "Create new Cartivo.ini with default configuration ?");
    // Styles are Windows message box flags: 1 offers OK and Cancel, 16 shows the stop icon.
    EXPECT_EQ(this->boxes.shown[0].style, 1);
    EXPECT_EQ(this->boxes.shown[0].title, "Ouch!");
    EXPECT_EQ(this->boxes.shown[1].text,
              "GENEM.EXE not found at:\rC:\\SEGA\\GENESIS\\GENEM.EXE\rEnter the good path in "
              "Genesis Cartivo !");
    EXPECT_EQ(this->boxes.shown[1].style, 16);
    EXPECT_EQ(this->boxes.shown[1].title, "Check your config !");

    EXPECT_EQ(this->controls.emulatorPath, "C:\\SEGA\\GENESIS\\GENEM.EXE");
    EXPECT_EQ(this->controls.language, "1 - USA text in game");
    EXPECT_EQ(this->controls.frames, 2);
    for (launch::CheckBox box :
         {launch::CheckBox::NoSound, launch::CheckBox::Z80On, launch::CheckBox::ZipSupport,
          launch::CheckBox::FakeZ80, launch::CheckBox::Joypad}) {
        EXPECT_EQ(this->controls.Check(box), 0);
    }
    EXPECT_EQ(this->controls.top, 100.0f);
    EXPECT_EQ(this->controls.left, 100.0f);
    EXPECT_EQ(this->EndCount(), 0);
}

TYPED_TEST_P(StartupCases, DecliningToCreateTheFileEndsWithNothingWritten) {
    this->boxes.answers = {host::box::PressedCancel};
    EXPECT_FALSE(this->launcher.LoadSettings());
    EXPECT_EQ(this->EndCount(), 1);
    EXPECT_FALSE(this->Exists("C:\\Cartivo.ini"));
    this->ExpectChanges({});
    // The controls are not touched at all when the user declines, and the single box shows that
    // the emulator is not checked either.
    EXPECT_TRUE(this->controls.log.empty());
    EXPECT_EQ(this->boxes.shown.size(), 1u);
}

TYPED_TEST_P(StartupCases, SettingsAnotherUserCouldHaveWrittenAreNeitherReadNorReplaced) {
    const std::string theirs =
        "[Genesis Cartivo for Windows 95 V1.3] by R.DORVANE\r\nC:\\THEIRS\\GENEM.EXE\r\n";
    // The program named in the file exists, so the defaults below cannot come from a missing
    // emulator.
    this->AddFile("C:\\THEIRS\\GENEM.EXE", "their program");
    this->AddFile("C:\\Cartivo.ini", theirs);
    // Asked before the file is changed: a host that cannot make a file foreign skips the case with
    // its reason.
    if (const std::optional<std::string> why = TypeParam::WhyNoFileIsForeign())
        GTEST_SKIP() << *why;
    const std::string reason = this->MakeForeign("C:\\Cartivo.ini");
    ASSERT_TRUE(this->launcher.LoadSettings());
    // The second box is the warning about the default emulator, which would not appear had their
    // file been used.
    ASSERT_EQ(this->boxes.shown.size(), 2u);
    EXPECT_EQ(this->boxes.shown[0].title, "Cartivo.ini");
    EXPECT_EQ(this->boxes.shown[0].text,
              "Cartivo will not read Cartivo.ini in C:\\: it could name another user's program as "
              "the emulator.\r" +
                  reason +
                  "\rThe default settings are used, and Quit leaves Cartivo.ini as it is.");
    EXPECT_EQ(this->controls.emulatorPath, "C:\\SEGA\\GENESIS\\GENEM.EXE");
    EXPECT_EQ(this->launcher.Quit(), launch::QuitOutcome::Ended);
    this->ExpectChanges({});
    EXPECT_EQ(this->Content("C:\\Cartivo.ini"), theirs);
}

TYPED_TEST_P(StartupCases, AShortFileFillsInDefaultsAndIsRewrittenWholeOnlyAtQuit) {
    // Four lines only: a wrong header, the emulator, the language and a frame count that is too
    // high.
    const std::string shortFile = "x\r\nC:\\EMU\\genem.exe\r\n2 - J\r\n999\r\n";
    this->AddEmulator("C:\\EMU", "genem.exe");
    this->AddFile("C:\\Cartivo.ini", shortFile);
    ASSERT_TRUE(this->launcher.LoadSettings());
    EXPECT_TRUE(this->boxes.shown.empty());
    EXPECT_EQ(this->controls.emulatorPath, "C:\\EMU\\genem.exe");
    // 999 is brought down to 256, the value Quit then saves.
    EXPECT_EQ(this->controls.frames, 256);
    EXPECT_EQ(this->controls.top, 100.0f);
    EXPECT_EQ(this->controls.Check(launch::CheckBox::Joypad), 0);
    this->ExpectChanges({});
    EXPECT_EQ(this->Content("C:\\Cartivo.ini"), shortFile) << "nothing is written until Quit";
    this->launcher.Quit();
    // Quit replaces the header "x" and adds the absent lines. Top and left are written as " 100",
    // with a blank where a negative number has its minus sign, unlike the plain "100" of the
    // default file.
    EXPECT_EQ(this->Content("C:\\Cartivo.ini"),
              "[Genesis Cartivo for Windows 95 V1.3] by R.DORVANE\r\nC:\\EMU\\genem.exe\r\n"
              "2 - J\r\n256\r\n0\r\n0\r\n 100\r\n 100\r\n0\r\n0\r\n0\r\n");
}

// Each case defined above must be named here, or it does not run; GoogleTest checks the list
// against the definitions.
REGISTER_TYPED_TEST_SUITE_P(StartupCases, AShortFileFillsInDefaultsAndIsRewrittenWholeOnlyAtQuit,
                            FirstStartCreatesTheDefaultFileAndWarnsAboutTheEmulator,
                            DecliningToCreateTheFileEndsWithNothingWritten,
                            SettingsAnotherUserCouldHaveWrittenAreNeitherReadNorReplaced);

}  // namespace cartivo::test
