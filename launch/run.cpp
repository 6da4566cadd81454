// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/ascii_case.h"
#include "host/command_line.h"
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

std::string CannotStartText(const EmulatorLocation& emulator, const std::string& reason) {
    return "Cannot start " + emulator.program + " in " + emulator.directory + "\r" + reason;
}

std::string CannotGiveText(const EmulatorLocation& emulator, const std::string& image,
                           const std::string& reason) {
    return "Cannot give the image " + image + " to " + emulator.program +
           ", which runs in DOS and sees only 8.3 names\r" + reason;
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
    const FileSearch search = LookFor(location.rebuiltPath);
    location.found = search.found;
    // A drive that is missing or not ready keeps the not-found box, which names the folder to
    // check; a search that failed otherwise says why.
    if (search.failure && search.failure->number() != host::HostErrorNumber::DeviceUnavailable)
        location.searchFailure = search.failure->what();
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
    if (emulator.searchFailure) {
        desktop_.MessageBox(host::ToUpperAscii(emulator.program) + " cannot be looked for at:\r" +
                                emulator.rebuiltPath + "\r" + *emulator.searchFailure,
                            host::box::StopIcon, "Where ?...");
        return;
    }
    if (!emulator.found) {
        desktop_.MessageBox(
            "GENEM.EXE or GENNEW.EXE Not found ! Check your path !\r" + emulator.directory,
            host::box::StopIcon, "Where ?...");
        return;
    }
    controls_.SetEmulatorPath(emulator.rebuiltPath);

    const std::optional<std::string> image =
        UnpackCartridge(imagePath, controls_.Check(CheckBox::ZipSupport));
    if (!image)
        return;

    StartEmulator(emulator, *image);
}

std::optional<ImagePlacement> Launcher::ImageForEmulator(const EmulatorLocation& emulator,
                                                         const std::string& image) {
    // An empty path stays empty, as the emulator is given it; a native emulator opens any path.
    if (image.empty() || !host_.IsDosProgram(emulator.rebuiltPath) || host_.DosCanOpen(image))
        return ImagePlacement{image};
    return unpackFolder_.Place(image);
}

// Puts the current drive, and the current folders of it and of the emulator's drive, back as
// Run found them, unless the emulator was started: the next Run and the selectors then start
// where the user left them.
class DrivesPutBack {
public:
    explicit DrivesPutBack(host::Host& host) : host_(host), before_(host.CurrentDirectory()) {}
    ~DrivesPutBack() {
        if (kept_)
            return;
        try {
            if (emulatorDriveBefore_)
                host_.ChangeDirectory(*emulatorDriveBefore_);
            host_.ChangeDirectory(before_);
            host_.ChangeDrive(before_.substr(0, 2));
        } catch (const HostError&) {
            // When the way back fails too, the failure before it is still the one to report.
        }
    }
    DrivesPutBack(const DrivesPutBack&) = delete;
    DrivesPutBack& operator=(const DrivesPutBack&) = delete;

    void Enter(const std::string& directory) {
        host_.ChangeDrive(directory.substr(0, 2));
        emulatorDriveBefore_ = host_.CurrentDirectory();
        host_.ChangeDirectory(directory);
    }
    void Keep() { kept_ = true; }

private:
    host::Host& host_;
    const std::string before_;
    std::optional<std::string> emulatorDriveBefore_;
    bool kept_ = false;
};

void Launcher::StartEmulator(const EmulatorLocation& emulator, const std::string& image) {
    std::optional<std::string> failure;
    {
        DrivesPutBack drives(host_);
        failure = StartFromItsFolder(emulator, image, drives);
        if (!failure)
            drives.Keep();
    }
    if (failure)
        desktop_.MessageBox(*failure, host::box::StopIcon, "Run");
}

std::optional<std::string> Launcher::StartFromItsFolder(const EmulatorLocation& emulator,
                                                        const std::string& image,
                                                        DrivesPutBack& drives) {
    try {
        drives.Enter(emulator.directory);
    } catch (const HostError& error) {
        return CannotStartText(emulator, error.what());
    }
    // A relative image path is the emulator's, so it is placed from the emulator's folder.
    std::optional<ImagePlacement> placement;
    try {
        placement = ImageForEmulator(emulator, image);
    } catch (const HostError& error) {
        return CannotGiveText(emulator, image, error.what());
    }
    if (!placement)
        return CannotGiveText(emulator, image, unpackFolder_.InUseText());
    try {
        // A native emulator gets the image as one argument, blanks and all, and no image as
        // none; DOS hands its program the tail as it stands.
        const std::string imageWord =
            placement->path.empty() || host_.IsDosProgram(emulator.rebuiltPath)
                ? placement->path
                : host::QuoteWord(placement->path);
        // The launcher never watches the emulator.
        host_.StartProgram(BuildCommandLine(emulator.program, imageWord, ReadControls(controls_)),
                           host::WindowStyle::Normal, host::ErrorOutput::Inherit,
                           host::TaskFollowUp::Detached);
    } catch (const HostError& error) {
        unpackFolder_.TakeBack(*placement);
        return CannotStartText(emulator, error.what());
    }
    return std::nullopt;
}

}  // namespace cartivo::launch
