// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/host_error.h"
#include "launch/launcher.h"
#include "launch/settings_file.h"

namespace cartivo::launch {

using host::HostError;

Launcher::FileSearch Launcher::LookFor(const std::string& path) const {
    FileSearch search;
    try {
        search.found = !host_.FindFirstFile(path).empty();
    } catch (const HostError& error) {
        // A missing drive or a malformed name holds no file; a drive that cannot be reached
        // may hold it all the same.
        if (error.number() == host::HostErrorNumber::DeviceUnavailable)
            search.unreadyDrive = error.what();
    }
    return search;
}

bool Launcher::FileExist(const std::string& path) const {
    return LookFor(path).found;
}

void Launcher::WriteDefaultSettings() {
    host_.WriteTextFile(kSettingsFileName, DefaultSettingsLines());
}

bool Launcher::LoadSettings() {
    bool haveFile = FileExist(kSettingsFileName);
    if (!haveFile) {
        const int answer = host_.MessageBox(
            "Cartivo.ini not found !\rMust be in the same directory of Genesis Cartivo !\r"
            "Create new Cartivo.ini with default configuration ?",
            host::box::OkCancel, "Ouch!");
        if (answer != host::box::PressedOk) {
            host_.EndProgram();
            return false;
        }
        try {
            WriteDefaultSettings();
            haveFile = true;
        } catch (const HostError& error) {
            host_.MessageBox(std::string("Cannot create Cartivo.ini\r") + error.what() +
                                 "\rThe default settings are used for this run.",
                             host::box::StopIcon, "Cartivo.ini");
        }
    }
    startFolder_ = host_.CurrentFolder();

    std::vector<std::string> lines;
    try {
        if (haveFile)
            lines = host_.ReadTextFile(kSettingsFileName, kSettingsLineCount);
    } catch (const HostError& error) {
        host_.MessageBox(std::string("Cannot read Cartivo.ini\r") + error.what() +
                             "\rThe default settings are used.",
                         host::box::StopIcon, "Cartivo.ini");
        lines.clear();
    }
    const LaunchSettings settings = ParseSettings(lines);

    // The frame caption follows only real changes of the value: going through 10 first makes
    // it show the stored setting whatever that is.
    controls_.SetFrames(10);
    controls_.SetEmulatorPath(settings.emulatorPath);
    const FileSearch emulator = LookFor(settings.emulatorPath);
    if (emulator.unreadyDrive) {
        // The file may well be there: it is the drive that cannot be reached.
        host_.MessageBox("GENEM.EXE cannot be looked for at:\r" + settings.emulatorPath + "\r" +
                             *emulator.unreadyDrive +
                             "\rConnect the drive, or enter the good path in "
                             "Genesis Cartivo !",
                         host::box::StopIcon, "Check your config !");
    } else if (!emulator.found) {
        host_.MessageBox("GENEM.EXE not found at:\r" + settings.emulatorPath +
                             "\rEnter the good path in Genesis Cartivo !",
                         host::box::StopIcon, "Check your config !");
    }
    controls_.SetLanguage(settings.language);
    controls_.SetFrames(settings.frames);
    controls_.SetCheck(CheckBox::NoSound, settings.noSound);
    controls_.SetCheck(CheckBox::Z80On, settings.z80On);
    controls_.SetWindowPosition(settings.windowTop, settings.windowLeft);
    controls_.SetCheck(CheckBox::ZipSupport, settings.zipSupport);
    controls_.SetCheck(CheckBox::FakeZ80, settings.fakeZ80);
    controls_.SetCheck(CheckBox::Joypad, settings.joypad);
    return true;
}

}  // namespace cartivo::launch
