// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows form: the emulator is the host tests' program_stand_in, which records its
// command line beside itself; the drives are those the test's runner made before Wine started.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/stand_in_start.h"
#include "tests/support/window_stage.h"

namespace fs = std::filesystem;

namespace cartivo::test {

void StageArgumentRecorder(const fs::path& emulator) {
    fs::create_directories(emulator.parent_path());
    fs::copy_file(BuiltFile(CARTIVO_PROGRAM_STAND_IN), emulator,
                  fs::copy_options::overwrite_existing);
}

std::optional<std::string> RecordedArguments(const fs::path& folder) {
    if (!StandInStarted(folder))
        return std::nullopt;
    const std::optional<StandInStart> start = AwaitStandInStart(folder);
    if (!start)
        return std::nullopt;
    std::string lines;
    for (const std::string& argument : start->arguments)
        lines += argument + '\n';
    return lines;
}

// The runner maps E: to a folder that is not there.
fs::path AddUnpluggedDrive(TempPrefix& prefix, char letter) {
    return prefix.AddDrive(letter);
}

std::optional<std::string> WhyNoDriveChangesWhileRunning() {
    return "Wine reads its drives as a program starts: none is made or taken while a test runs";
}

std::optional<std::string> WhyNoNameHoldsOtherBytes() {
    return "Windows names are UTF-16: they hold no other bytes";
}

// The host tests' stand-in of DOSBox.exe, found on PATH, stops on DOSBox's own fatal error.
std::vector<std::string> StageFailingDosBox(const TempPrefix& prefix, const fs::path& emulator) {
    const fs::path dosBoxFolder = prefix.driveC() / "DOSBOXBIN";
    fs::create_directories(dosBoxFolder);
    fs::copy_file(BuiltFile(CARTIVO_DOSBOX_STAND_IN), dosBoxFolder / "DOSBox.exe",
                  fs::copy_options::overwrite_existing);
    const wchar_t* path = _wgetenv(L"PATH");
    _wputenv_s(L"PATH", (dosBoxFolder.wstring() + L";" + (path ? path : L"")).c_str());
    _wputenv_s(L"CARTIVO_DOSBOX_DO", L"fatal");
    fs::remove(emulator);
    std::ofstream(emulator, std::ios::binary) << "MZ" + std::string(0x40, '\0');
    return {"DOSBox failed while running genem.exe", "Illegal Unhandled Interrupt Called 6"};
}

}  // namespace cartivo::test
