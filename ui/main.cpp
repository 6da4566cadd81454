// SPDX-License-Identifier: GPL-3.0-or-later
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/end_requests.h"
#include "host/host_error.h"
#include "host/host_setup.h"
#include "host/program_arguments.h"
#include "host/qt/qt_message_box.h"
#include "launch/settings_file.h"
#include "ui/application.h"
#include "ui/command_line_options.h"
#include "ui/end_request_watch.h"
#include "ui/font_configuration.h"
#include "ui/hand_overs.h"
#include "ui/look_when_shown.h"
#include "ui/main_window.h"
#include "ui/single_window.h"
#include "ui/start_display.h"
#include "ui/start_resources.h"

namespace {

using cartivo::ui::CommandLineOptions;

std::string ProgramName(int argc, char** argv) {
    return argc > 0 && argv[0][0] ? std::filesystem::path(argv[0]).filename().string() : "cartivo";
}

// What is answered before Qt starts, which needs a display: the command line's help, version
// and misuse, then what the machine lacks for a window, said before Qt and fontconfig start,
// which would crash or freeze short of it. The exit status when the program ends here.
std::optional<int> AnswerBeforeQt(const std::string& programName,
                                  const CommandLineOptions& options) {
    using Action = CommandLineOptions::Action;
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
    if (const std::optional<std::string> shortfall = cartivo::ui::StartResourcesShortfall()) {
        std::cerr << programName << ": " << *shortfall << '\n';
        return cartivo::ui::kExitShortOfResources;
    }
    if (const std::optional<std::string> shortfall = cartivo::ui::StartDisplayShortfall()) {
        std::cerr << programName << ": " << *shortfall << '\n';
        return cartivo::ui::kExitNoDisplay;
    }
    return std::nullopt;
}

// Taken before any thread starts, so that none of them takes a request to end in the old way,
// which would lose the settings changed since start-up.
void TakeEndRequests(std::optional<cartivo::host::EndRequests>& endRequests,
                     const std::string& programName) {
    try {
        endRequests.emplace();
    } catch (const cartivo::host::HostError& error) {
        std::cerr << programName << ": " << error.what()
                  << "; SIGTERM and SIGHUP end Cartivo without saving its settings\n";
    }
}

// Relative to the folder Cartivo starts in, and so the same for the window it may be handed to.
// In UTF-8 both ways, as the host takes paths: a path of narrow characters would be in the ANSI
// code page on Windows.
std::optional<std::string> AbsoluteImage(const std::optional<std::string>& image) {
    if (!image)
        return std::nullopt;
    try {
        std::error_code error;
        const std::filesystem::path absolute =
            std::filesystem::absolute(std::u8string(image->begin(), image->end()), error);
        if (error)
            return *image;
        const std::u8string text = absolute.u8string();
        return std::string(text.begin(), text.end());
    } catch (const std::filesystem::filesystem_error&) {
        // A name the conversion does not take goes on as given: the host says what is wrong.
        return *image;
    }
}

// Tells Qt, before the application object exists, not to take colours and fonts from the
// desktop: the period look replaces what it would.
void KeepTheDesktopThemeOut() {
    QApplication::setDesktopSettingsAware(false);
}

// The desktop matches the windows to the menu entry and its icon by this name (on Wayland the
// app id, on X11 the startup notification).
void NameTheProgramForTheDesktop() {
    QGuiApplication::setDesktopFileName("io.github.cartivo.cartivo");
}

// The one window for the settings file, or its hand-over to the window that has it: false
// when the image was handed over and this start ends.
bool ClaimTheWindow(cartivo::ui::SingleWindow& single, const std::optional<std::string>& image,
                    const std::string& programName, cartivo::host::MessageBoxPresenter& boxes,
                    cartivo::ui::LookWhenShown& look) {
    using Outcome = cartivo::ui::SingleWindow::Outcome;
    const Outcome outcome = single.ClaimOrHandOver(image);
    if (outcome == Outcome::HandedOver)
        return false;
    // Without the rule the window opens all the same: at worst a second window on the same
    // settings file, where the last Quit wins.
    if (outcome == Outcome::NoRuntimeFolder)
        std::cerr << programName << ": " << single.problem() << '\n';
    look.Apply();
    if (outcome == Outcome::Unguarded)
        boxes.Show(single.problem(), cartivo::host::box::StopIcon, "Cartivo");
    return true;
}

// The main window, its hand-overs and its end requests, until the program ends: its exit
// status.
int RunTheWindow(cartivo::host::Host& host, cartivo::host::MessageBoxPresenter& boxes,
                 cartivo::ui::SingleWindow& single, const std::optional<std::string>& image,
                 std::optional<cartivo::ui::EndRequestWatch>& endWatch) {
    cartivo::ui::MainWindow mainWindow(host, boxes);
    // Hand-overs that come while the settings load wait for them, as the command line's.
    auto* handOvers = new cartivo::ui::HandOvers(host, mainWindow);  // owned by the window
    single.SetReceiver(
        [handOvers](const std::optional<std::string>& handed) { handOvers->Receive(handed); });
    if (!mainWindow.Load())
        return 0;
    // From now on the user may change what Quit saves.
    if (endWatch)
        endWatch->SetReceiver(mainWindow, [&mainWindow] { mainWindow.close(); });
    mainWindow.show();
    handOvers->Open(image);
    return QApplication::exec();
}

}  // namespace

int main(int argc, char** argv) {
    const std::string programName = ProgramName(argc, argv);
    // The words in UTF-8, as the host takes paths, whatever the platform gives main.
    const std::vector<std::string> words = cartivo::host::ReadProgramArguments(argc, argv).words;
    const CommandLineOptions options = cartivo::ui::ParseCommandLine(
        std::vector<std::string>(words.begin() + (words.empty() ? 0 : 1), words.end()));
    if (const std::optional<int> status = AnswerBeforeQt(programName, options))
        return *status;
    std::optional<cartivo::host::EndRequests> endRequests;
    TakeEndRequests(endRequests, programName);
    cartivo::ui::FontConfigurationRead fontConfiguration;
    const std::optional<std::string> image = AbsoluteImage(options.image);

    // Qt sees the program's name alone: the image is ours, whatever it is called.
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    cartivo::host::QtMessageBoxPresenter boxes;
    KeepTheDesktopThemeOut();
    cartivo::ui::Application application(qtArgc, qtArgv);
    NameTheProgramForTheDesktop();
    application.SetMessageBoxPresenter(&boxes);
    std::optional<cartivo::ui::EndRequestWatch> endWatch;
    if (endRequests)
        endWatch.emplace(*endRequests);
    cartivo::ui::LookWhenShown look(fontConfiguration, application);
    try {
        const std::unique_ptr<cartivo::host::Host> host =
            cartivo::host::MakeHost(cartivo::host::HostSetup{});
        cartivo::ui::SingleWindow single(host->FileIdentity(cartivo::launch::kSettingsFileName));
        if (!ClaimTheWindow(single, image, programName, boxes, look))
            return 0;
        return RunTheWindow(*host, boxes, single, image, endWatch);
    } catch (...) {
        // A host error or anything else that start-up did not handle: said, never an abort.
        look.Apply();
        application.ShowCurrentException();
        return 1;
    }
}
