// SPDX-License-Identifier: GPL-3.0-or-later
// Another Cartivo on the same drives, in a process of its own, for the tests of what two
// launchers share. It starts in its working folder on the prefix of CARTIVO_PREFIX, reads the
// Cartivo.ini there (made with the defaults when missing), runs once with ZIP support on
// (argv: emulator path, image path), prints each box as "box: TEXT"
// and then "ran", and lives until its standard input gives "quit" (it quits, prints "quit"
// and ends) or ends (it ends without quitting, as a killed Cartivo would).
#include <iostream>
#include <string>

#include "host/host_setup.h"
#include "launch/launcher.h"
#include "tests/support/recording_controls.h"
#include "tests/support/windowless_desktop.h"

namespace {

class PrintedBoxes final : public cartivo::host::MessageBoxPresenter {
public:
    int Show(const std::string& text, int, const std::string&) override {
        std::string shown = text;
        for (char& c : shown) {
            if (c == '\r')
                c = '|';
        }
        std::cout << "box: " << shown << std::endl;
        return cartivo::host::box::PressedOk;
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: other_launcher EMULATOR IMAGE\n";
        return 2;
    }
    PrintedBoxes boxes;
    cartivo::test::WindowlessDesktop desktop(&boxes, [] {});
    const auto host =
        cartivo::host::MakeHost({{}, std::vector<std::filesystem::path>{CARTIVO_BIN_DIR}});
    cartivo::test::RecordingControls controls;
    cartivo::launch::Launcher launcher(*host, desktop, controls);
    launcher.LoadSettings();
    controls.emulatorPath = argv[1];
    controls.imagePath = argv[2];
    controls.checks[cartivo::launch::CheckBox::ZipSupport] = 1;
    launcher.Run();
    std::cout << "ran" << std::endl;
    for (std::string line; std::getline(std::cin, line);) {
        if (line == "quit") {
            launcher.Quit();
            std::cout << "quit" << std::endl;
            return 0;
        }
    }
    return 0;
}
