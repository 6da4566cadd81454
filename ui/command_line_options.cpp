// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/command_line_options.h"

namespace cartivo::ui {

namespace {

// Reads the arguments in one pass from left to right into a CommandLineOptions, and supplies the
// usage and version texts. A mistake or a help request ends the pass with a fresh value, so an
// image or version request gathered earlier is not carried along.
CommandLineOptions Misuse(std::string problem) {
    CommandLineOptions options;
    options.action = CommandLineOptions::Action::Misuse;
    options.problem = std::move(problem);
    return options;
}

}  // namespace

CommandLineOptions ParseCommandLine(const std::vector<std::string>& arguments) {
    CommandLineOptions options;
    bool optionsEnded = false;
    for (const std::string& argument : arguments) {
        // Just the first "--" is a marker: in "-- --" the second one is taken as the image.
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && (argument == "--help" || argument == "-h")) {
            // Answered at once; what follows it is not read.
            CommandLineOptions help;
            help.action = CommandLineOptions::Action::Help;
            return help;
        } else if (!optionsEnded && argument == "--version") {
            // Reading goes on, so a later mistake or --help wins: "--version --bad" gives Misuse.
            options.action = CommandLineOptions::Action::Version;
        } else if (!optionsEnded && argument.size() > 1 && argument.starts_with('-')) {
            // A lone "-" is too short to count as an option and becomes the image.
            return Misuse("unknown option " + argument);
        } else if (argument.empty()) {
            return Misuse("an empty image path");
        } else if (options.image) {
            return Misuse("one cartridge image at most, not " + *options.image + " and " +
                          argument);
        } else {
            options.image = argument;
        }
    }
    // Waits for the end of the pass, since the image may stand before or after --version.
    if (options.action == CommandLineOptions::Action::Version)
        options.image.reset();
    return options;
}

std::string UsageText(const std::string& programName) {
    return "Usage: " + programName +
           " [IMAGE]\n"
           "Front end for Genem, the DOS emulator of the Sega Genesis / Mega Drive.\n"
           "\n"
           "IMAGE, a cartridge image or a ZIP archive holding one, is put into the Cartridge\n"
           "Slot under its DOS path once the window is open; nothing runs by itself. When a\n"
           "Cartivo already runs on the settings file of this folder, the image goes to its\n"
           "window and no second window opens.\n"
           "\n"
           "  -h, --help     show this help and exit\n"
           "      --version  show the version and exit\n"
           "      --         end of options: an IMAGE may then begin with -\n";
}

std::string VersionText() {
    return "Cartivo " CARTIVO_VERSION "\n";
}

}  // namespace cartivo::ui
