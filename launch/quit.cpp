// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/dos_path.h"
#include "host/host_error.h"
#include "launch/launcher.h"
#include "launch/settings_file.h"

namespace cartivo::launch {

using host::HostError;

// Ends the program after trying to clear the unpack folder and then to save the settings. A
// failure to clear is only reported, while settings that were not saved let the user go back to
// the window. The settings go to the folder noted at start-up, even if the current folder has
// changed since.
host::Host::Folder Launcher::SettingsFolder() const {
    return startFolder_ ? *startFolder_ : host_.CurrentFolder();
}

void Launcher::SaveSettings() {
    host_.ReplaceTextFileIn(SettingsFolder(), kSettingsFileName,
                            FormatSettings(ReadControls(controls_)));
}

QuitOutcome Launcher::Quit() {
    try {
        // Another launcher's folder is left to it, which clears it at its own Quit.
        unpackFolder_.ClearAndLetGo();
    } catch (const HostError& error) {
        desktop_.MessageBox(
            std::string("Cannot clear the unpack folder ") + kUnpackDirectory + "\r" + error.what(),
            host::box::StopIcon, "Quit");
    }
    // Stays empty only when the save went through; otherwise it holds the reason shown in the box
    // below.
    std::optional<std::string> notSaved;
    if (unreadSettings_) {
        // What is there may be settings of the user's that the window never held.
        notSaved = "Start-up did not read it, so Quit leaves it as it is:\r" + *unreadSettings_;
    } else {
        try {
            SaveSettings();
        } catch (const HostError& error) {
            notSaved = error.what();
        }
    }
    if (notSaved) {
        const int answer = desktop_.MessageBox(
            "Cannot save the settings to " +
                host::JoinDosPath(SettingsFolder().DosText(), kSettingsFileName) + "\r" +
                *notSaved + "\rOK quits without saving; Cancel goes back to Cartivo.",
            host::box::OkCancel + host::box::StopIcon, "Quit");
        // Going back is possible although the unpack folder may already be let go: the next packed
        // Run takes it again.
        if (answer != host::box::PressedOk)
            return QuitOutcome::BackToWindow;
    }
    desktop_.EndProgram();
    return QuitOutcome::Ended;
}

}  // namespace cartivo::launch
