// SPDX-License-Identifier: GPL-3.0-or-later
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/end_requests.h"
#include "host/host_error.h"
#include "host/host_setup.h"
#include "host/qt/qt_message_box.h"
#include "launch/settings_file.h"
#include "ui/application.h"
#include "ui/command_line_options.h"
#include "ui/end_request_watch.h"
#include "ui/font_configuration.h"
#include "ui/hand_overs.h"
#include "ui/main_window.h"
#include "ui/period_look.h"
#include "ui/single_window.h"
#include "ui/start_display.h"
#include "ui/start_resources.h"

namespace {

// Relative to the folder Cartivo starts in, and so the same for the window it may be handed to.
std::optional<std::string> AbsoluteImage(const std::optional<std::string>& image) {
    if (!image)
        return std::nullopt;
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(*image, error);
    return error ? *image : absolute.string();
}

}  // namespace

int main(int argc, char** argv) {
    // Answered before Qt starts, which needs a display.
    const std::string programName =
        argc > 0 && argv[0][0] ? std::filesystem::path(argv[0]).filename().string() : "cartivo";
    const cartivo::ui::CommandLineOptions options =
        cartivo::ui::ParseCommandLine(std::vector<std::string>(argv + (argc > 0), argv + argc));
    using Action = cartivo::ui::CommandLineOptions::Action;
    switch (options.action) {
        case Action::Help:
            std::cout << cartivo::ui::UsageText(programName);
            return 0;
        case Action::Version:
            std::cout << cartivo::ui::VersionText();
            return 0;
        case Action::Misuse:
            std::cerr << programName << ": " << options.problem << '\n'
                      << cartivo::ui::UsageText(programName);
            return cartivo::ui::kExitMisuse;
        case Action::Start:
            break;
    }
    // Said before Qt and fontconfig start, which would crash or freeze short of them.
    if (const std::optional<std::string> shortfall = cartivo::ui::StartResourcesShortfall()) {
        std::cerr << programName << ": " << *shortfall << '\n';
        return cartivo::ui::kExitShortOfResources;
    }
    if (const std::optional<std::string> shortfall = cartivo::ui::StartDisplayShortfall()) {
        std::cerr << programName << ": " << *shortfall << '\n';
        return cartivo::ui::kExitNoDisplay;
    }
    // Before any thread starts, so that none of them takes a request to end in the old way,
    // which would lose the settings changed since start-up.
    std::optional<cartivo::host::EndRequests> endRequests;
    try {
        endRequests.emplace();
    } catch (const cartivo::host::HostError& error) {
        std::cerr << programName << ": " << error.what()
                  << "; SIGTERM and SIGHUP end Cartivo without saving its settings\n";
    }
    cartivo::ui::FontConfigurationRead fontConfiguration;
    const std::optional<std::string> image = AbsoluteImage(options.image);

    // Qt sees the program's name alone: the image is ours, whatever it is called.
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    cartivo::host::QtMessageBoxPresenter boxes;
    // The period's colours and fonts, never the desktop theme's: Qt is told not to take them
    // from the desktop, and the period look set below replaces what it would.
    QApplication::setDesktopSettingsAware(false);
    cartivo::ui::Application application(qtArgc, qtArgv);
    // The desktop matches the windows to the menu entry and its icon by this name (on Wayland
    // the app id, on X11 the startup notification).
    QGuiApplication::setDesktopFileName("io.github.cartivo.cartivo");
    application.SetMessageBoxPresenter(&boxes);
    std::optional<cartivo::ui::EndRequestWatch> endWatch;
    if (endRequests)
        endWatch.emplace(*endRequests);
    // The look, and the fonts it finds, only once something is to be shown: a start that hands
    // its image to the running window shows nothing unless it has an error to say.
    // Tried once: should it throw, its error box comes without it rather than never.
    bool lookTried = false;
    auto applyLook = [&] {
        if (std::exchange(lookTried, true))
            return;
        fontConfiguration.Wait();
        cartivo::ui::ApplyPeriodLook(application);
    };
    try {
        const std::unique_ptr<cartivo::host::Host> host =
            cartivo::host::MakeHost(cartivo::host::HostSetup{});

        cartivo::ui::SingleWindow single(host->FileIdentity(cartivo::launch::kSettingsFileName));
        using Outcome = cartivo::ui::SingleWindow::Outcome;
        const Outcome outcome = single.ClaimOrHandOver(image);
        if (outcome == Outcome::HandedOver)
            return 0;
        // Without the rule the window opens all the same: at worst a second window on the
        // same settings file, where the last Quit wins.
        if (outcome == Outcome::NoRuntimeFolder)
            std::cerr << programName << ": " << single.problem() << '\n';
        applyLook();
        if (outcome == Outcome::Unguarded)
            boxes.Show(single.problem(), cartivo::host::box::StopIcon, "Cartivo");

        cartivo::ui::MainWindow mainWindow(*host, boxes);
        // Hand-overs that come while the settings load wait for them, as the command line's.
        auto* handOvers = new cartivo::ui::HandOvers(*host, mainWindow);  // owned by the window
        single.SetReceiver(
            [handOvers](const std::optional<std::string>& handed) { handOvers->Receive(handed); });
        if (!mainWindow.Load())
            return 0;
        // From now on the user may change what Quit saves.
        if (endWatch)
            endWatch->SetReceiver(mainWindow, [&mainWindow] { mainWindow.close(); });
        mainWindow.show();
        handOvers->Open(image);
        return application.exec();
    } catch (...) {
        // A host error or anything else that start-up did not handle: said, never an abort.
        applyLook();
        application.ShowCurrentException();
        return 1;
    }
}
