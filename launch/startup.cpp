// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/host_error.h"
#include "launch/launcher.h"
#include "launch/settings_file.h"

namespace cartivo::launch {

using host::HostError;

namespace {

// Said wherever start-up could not read a settings file that may be there.
constexpr const char* kDefaultsUsedText =
    "The default settings are used, and Quit leaves Cartivo.ini as it is.";

}  // namespace

Launcher::FileSearch Launcher::LookFor(const std::string& path) const {
    FileSearch search;
    try {
        search.found = !host_.FindFirstFile(path).empty();
    } catch (const HostError& error) {
        // A malformed name holds no file; after any other failure the file may be there.
        if (error.number() != host::HostErrorNumber::BadFileName)
            search.failure = error;
    }
    return search;
}

void Launcher::WriteDefaultSettings() {
    host_.WriteTextFile(kSettingsFileName, DefaultSettingsLines());
}

bool Launcher::LoadSettings() {
    const FileSearch settingsFile = LookFor(kSettingsFileName);
    bool haveFile = settingsFile.found;
    if (settingsFile.failure) {
        // Nothing is made where the user's file may be: it is neither created nor replaced.
        unreadSettings_ = settingsFile.failure->what();
        desktop_.MessageBox("Cannot look for Cartivo.ini in " + host_.CurrentFolder().DosText() +
                                "\r" + *unreadSettings_ + "\r" + kDefaultsUsedText,
                            host::box::StopIcon, "Cartivo.ini");
    } else if (const std::optional<std::string> foreign =
                   haveFile ? host_.ForeignControl(kSettingsFileName) : std::nullopt) {
        // Settings name the program that Run starts: a file that someone else could have
        // written is not taken, nor written over.
        unreadSettings_ = *foreign;
        desktop_.MessageBox("Cartivo will not read Cartivo.ini in " +
                                host_.CurrentFolder().DosText() +
                                ": it could name another user's program as the emulator.\r" +
                                *foreign + "\r" + kDefaultsUsedText,
                            host::box::StopIcon, "Cartivo.ini");
        haveFile = false;
    } else if (!haveFile) {
        const int answer = desktop_.MessageBox(
            "Cartivo.ini not found !\rMust be in the same directory of Genesis Cartivo !\r"
            "Create new Cartivo.ini with default configuration ?",
            host::box::OkCancel, "Ouch!");
        if (answer != host::box::PressedOk) {
            desktop_.EndProgram();
            return false;
        }
        try {
            WriteDefaultSettings();
            haveFile = true;
        } catch (const HostError& error) {
            desktop_.MessageBox(std::string("Cannot create Cartivo.ini\r") + error.what() +
                                    "\rThe default settings are used for this run.",
                                host::box::StopIcon, "Cartivo.ini");
        }
    }
    startFolder_ = host_.CurrentFolder();
    try {
        unpackFolder_.SetSettingsFile(host_.FileIdentity(kSettingsFileName));
    } catch (const HostError&) {
        // A settings file the host cannot name leaves this launcher unnamed in the boxes of
        // other launchers.
    }

    std::vector<std::string> lines;
    try {
        if (haveFile)
            lines = host_.ReadTextFile(kSettingsFileName, kSettingsLineCount);
    } catch (const HostError& error) {
        unreadSettings_ = error.what();
        desktop_.MessageBox(
            std::string("Cannot read Cartivo.ini\r") + error.what() + "\r" + kDefaultsUsedText,
            host::box::StopIcon, "Cartivo.ini");
        lines.clear();
    }
    const LaunchSettings settings = ParseSettings(lines);

    // The frame caption follows only real changes of the value: going through 10 first makes
    // it show the stored setting whatever that is.
    controls_.SetFrames(10);
    controls_.SetEmulatorPath(settings.emulatorPath);
    const FileSearch emulator = LookFor(settings.emulatorPath);
    if (emulator.failure) {
        // The file may well be there: it is the drive, or a folder, that cannot be looked into.
        const bool unreadyDrive =
            emulator.failure->number() == host::HostErrorNumber::DeviceUnavailable;
        desktop_.MessageBox("GENEM.EXE cannot be looked for at:\r" + settings.emulatorPath + "\r" +
                                emulator.failure->what() +
                                (unreadyDrive ? "\rConnect the drive, or enter the good path in "
                                                "Genesis Cartivo !"
                                              : "\rEnter the good path in Genesis Cartivo !"),
                            host::box::StopIcon, "Check your config !");
    } else if (!emulator.found) {
        desktop_.MessageBox("GENEM.EXE not found at:\r" + settings.emulatorPath +
                                "\rEnter the good path in Genesis Cartivo !",
                            host::box::StopIcon, "Check your config !");
    }
    ShowSettings(settings, controls_);
    return true;
}

}  // namespace cartivo::launch
