// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/dos_name.h"
#include "host/dos_path.h"
#include "host/host_error.h"
#include "host/text_encoding.h"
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

// The file name of a path, as characters: the launcher's texts are UTF-8, and other bytes
// are Windows-1252, as the Windows version wrote them.
std::u32string FileNameCharacters(const std::string& path) {
    std::string name = path.substr(UpToLastSeparator(path).size());
    if (host::DriveLetterOf(name))
        name.erase(0, 2);
    return host::DecodeUtf8(host::DecodeLine(name)).value_or(std::u32string());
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

    StartEmulator(emulator, *image);
}

std::optional<ImagePlacement> Launcher::ImageForEmulator(const EmulatorLocation& emulator,
                                                         const std::string& image) {
    ImagePlacement placement{image};
    // An empty path stays empty, as the emulator is given it; a native emulator opens any path.
    if (image.empty() || !host_.IsDosProgram(emulator.rebuiltPath) || host_.DosCanOpen(image))
        return placement;
    if (!HoldUnpackFolder())
        return std::nullopt;
    // Images are never placed through a link into a folder that is not the launcher's.
    if (host_.IsLink(kUnpackDirectory))
        host_.RemoveDirectory(kUnpackDirectory);
    if (!FolderExists(kUnpackDirectory)) {
        host_.MakeDirectory(kUnpackDirectory);
        placement.madeFolder = true;
    }
    try {
        // Images placed before stay until the folder is cleared, so a later Run of one gives
        // the place it has; a copy is never known again, as its image may have changed since.
        const std::vector<std::string> files = host_.ListFiles(kUnpackDirectory, "*.*");
        for (const std::string& file : files) {
            const std::string path = host::JoinDosPath(kUnpackDirectory, file);
            if (host_.SameFile(path, image) && host_.DosCanOpen(path)) {
                placement.path = path;
                return placement;
            }
        }
        host::UniqueNames names;
        for (const std::string& file : files)
            names.Reserve(file);
        for (const std::string& folder : host_.ListDirectories(kUnpackDirectory))
            names.Reserve(folder);
        const std::string wanted = host::ToDosName(FileNameCharacters(image));
        std::string name = names.Take(wanted);
        // A link whose file has gone is in neither listing, yet holds its name.
        while (!host_.FindFirstFile(host::JoinDosPath(kUnpackDirectory, name)).empty())
            name = names.Take(wanted);
        placement.path = host::JoinDosPath(kUnpackDirectory, name);
        host_.LinkOrCopyFile(image, placement.path);
        placement.madeEntry = true;
        return placement;
    } catch (const HostError&) {
        TakeBack(placement);
        throw;
    }
}

void Launcher::TakeBack(const ImagePlacement& placement) {
    try {
        if (placement.madeEntry)
            host_.DeleteFiles(placement.path);
        // The host removes only an empty folder, so one that holds more than this Run's
        // entry stays.
        if (placement.madeFolder)
            host_.RemoveDirectory(kUnpackDirectory);
    } catch (const HostError&) {
        // The failure that led here is the one to report.
    }
}

void Launcher::StartEmulator(const EmulatorLocation& emulator, const std::string& image) {
    const std::string before = host_.CurrentDirectory();
    std::optional<std::string> emulatorDriveBefore;
    // Leave the drives as Run found them, so the next Run and the selectors start there.
    const auto putBack = [&] {
        try {
            if (emulatorDriveBefore)
                host_.ChangeDirectory(*emulatorDriveBefore);
            host_.ChangeDirectory(before);
            host_.ChangeDrive(before.substr(0, 2));
        } catch (const HostError&) {
            // When the way back fails too, the failure before it is still the one to report.
        }
    };
    try {
        host_.ChangeDrive(emulator.directory.substr(0, 2));
        emulatorDriveBefore = host_.CurrentDirectory();
        host_.ChangeDirectory(emulator.directory);
        // A relative image path is the emulator's, so it is placed from the emulator's folder.
        std::optional<ImagePlacement> placed;
        const auto refuse = [&](const std::string& reason) {
            putBack();
            host_.MessageBox("Cannot give the image " + image + " to " + emulator.program +
                                 ", which runs in DOS and sees only 8.3 names\r" + reason,
                             host::box::StopIcon, "Run");
        };
        try {
            placed = ImageForEmulator(emulator, image);
        } catch (const HostError& error) {
            refuse(error.what());
            return;
        }
        if (!placed) {
            refuse(UnpackFolderInUseText());
            return;
        }
        const ImagePlacement& placement = *placed;
        try {
            // The launcher never watches the emulator.
            host_.StartProgram(
                BuildCommandLine(emulator.program, placement.path, ReadControls(controls_)),
                host::WindowStyle::Normal, host::ErrorOutput::Inherit,
                host::TaskFollowUp::Detached);
        } catch (const HostError&) {
            TakeBack(placement);
            throw;
        }
    } catch (const HostError& error) {
        putBack();
        host_.MessageBox(
            "Cannot start " + emulator.program + " in " + emulator.directory + "\r" + error.what(),
            host::box::StopIcon, "Run");
    }
}

}  // namespace cartivo::launch
