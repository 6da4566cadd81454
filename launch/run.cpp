#include "host/dos_path.h"
#include "host/host_error.h"
#include "launch/command_line.h"
#include "launch/launcher.h"

namespace cartivo::launch {

using host::EqualsIgnoringCase;
using host::HostError;

namespace {

std::string UpToLastSeparator(const std::string& path) {
    const std::size_t separator = path.find_last_of("\\/");
    return separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
}

}  // namespace

EmulatorLocation Launcher::LocateEmulator(const std::string& emulatorPath) const {
    EmulatorLocation location;
    const std::string directory = UpToLastSeparator(emulatorPath);
    const std::string fileName = emulatorPath.substr(directory.size());
    location.directory = directory;
    // DOS names ignore letter case, so GENEM.EXE is Genem too; the program name stays lower.
    if (EqualsIgnoringCase(fileName, kGenemProgram)) {
        location.program = kGenemProgram;
    } else if (EqualsIgnoringCase(fileName, kGenNewProgram)) {
        location.program = kGenNewProgram;
    } else {
        return location;
    }
    if (!host::DriveLetterOf(emulatorPath))
        return location;
    location.rebuiltPath = directory + location.program;
    location.found = FileExist(location.rebuiltPath);
    return location;
}

void Launcher::Run() {
    const std::string emulatorPath = controls_.EmulatorPath();
    if (emulatorPath.empty()) {
        controls_.ShowEmulatorSelector();
        return;
    }
    const std::string imagePath = controls_.ImagePath();
    const EmulatorLocation emulator = LocateEmulator(emulatorPath);
    if (!emulator.found) {
        host_.MessageBox(
            "GENEM.EXE or GENNEW.EXE Not found ! Check your path !\r" + emulator.directory,
            host::box::StopIcon, "Where ?...");
        return;
    }
    controls_.SetEmulatorPath(emulator.rebuiltPath);

    const std::optional<std::string> image =
        UnpackCartridge(imagePath, controls_.Check(CheckBox::ZipSupport));
    if (!image)
        return;

    StartEmulator(emulator, BuildCommandLine(emulator.program, *image, ReadControls(controls_)));
}

void Launcher::StartEmulator(const EmulatorLocation& emulator, const std::string& commandLine) {
    const std::string before = host_.CurrentDirectory();
    std::optional<std::string> emulatorDriveBefore;
    try {
        host_.ChangeDrive(emulator.directory.substr(0, 2));
        emulatorDriveBefore = host_.CurrentDirectory();
        host_.ChangeDirectory(emulator.directory);
        // The launcher never watches the emulator.
        host_.StartProgram(commandLine, host::WindowStyle::Normal, host::ErrorOutput::Inherit,
                           host::TaskFollowUp::Detached);
    } catch (const HostError& error) {
        // Leave the drives as Run found them, so the next Run and the selectors start there.
        try {
            if (emulatorDriveBefore)
                host_.ChangeDirectory(*emulatorDriveBefore);
            host_.ChangeDirectory(before);
            host_.ChangeDrive(before.substr(0, 2));
        } catch (const HostError&) {
            // When the way back fails too, the failed start is still the one to report.
        }
        host_.MessageBox(
            "Cannot start " + emulator.program + " in " + emulator.directory + "\r" + error.what(),
            host::box::StopIcon, "Run");
    }
}

}  // namespace cartivo::launch
