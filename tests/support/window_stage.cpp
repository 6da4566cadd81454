// SPDX-License-Identifier: GPL-3.0-or-later
// The Linux form: the emulator is a shell script that writes args.txt in its working folder,
// whole and last; drives are links in the prefix's dosdevices, made and taken at will.
#include "tests/support/window_stage.h"

#include <cstdlib>
#include <system_error>

namespace fs = std::filesystem;

namespace cartivo::test {

void StageArgumentRecorder(const fs::path& emulator) {
    WriteScript(emulator,
                "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$PWD/args.part\"\n"
                "mv \"$PWD/args.part\" \"$PWD/args.txt\"\n");
}

std::optional<std::string> RecordedArguments(const fs::path& folder) {
    std::error_code error;
    if (!fs::exists(folder / "args.txt", error))
        return std::nullopt;
    return ReadFile(folder / "args.txt");
}

fs::path AddUnpluggedDrive(TempPrefix& prefix, char letter) {
    return prefix.AddDrive(letter, prefix.path() / "unplugged");
}

std::optional<std::string> WhyNoDriveChangesWhileRunning() {
    return std::nullopt;
}

std::optional<std::string> WhyNoNameHoldsOtherBytes() {
    return std::nullopt;
}

// A mount that DOSBox 0.74 cannot take ends it with an abort.
std::vector<std::string> StageFailingDosBox(const TempPrefix& prefix, const fs::path& emulator) {
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    fs::remove(emulator);
    fs::copy_file(fs::path(CARTIVO_FIXTURE_DIR) / "TAILDIR.EXE", emulator);
    const fs::path deep = prefix.path() / std::string(239 - prefix.path().string().size() - 1, 'd');
    fs::create_directories(deep);
    WriteFile(prefix.path() / "dosbox.conf", "[autoexec]\nmount y \"" + deep.string() + "\"\n");
    return {"signal 6", "buffer overflow"};
}

}  // namespace cartivo::test
