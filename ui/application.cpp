// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/application.h"

#include <exception>
#include <iostream>
#include <string>

#include "host/host_error.h"

namespace cartivo::ui {

namespace {

std::string DescribeCurrentException() {
    try {
        throw;
    } catch (const host::HostError& error) {
        return error.what();  // says itself which file or program and why
    } catch (const ExplainedError& error) {
        return error.what();
    } catch (const std::exception& error) {
        return std::string("Cartivo met an unexpected error:\r") + error.what();
    } catch (...) {
        return "Cartivo met an unexpected error of unknown kind.";
    }
}

}  // namespace

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ShowCurrentException();
        return true;  // the event counts as handled, so nobody handles it twice
    }
}

void Application::ShowCurrentException() {
    const std::string text = DescribeCurrentException();
    // The box runs its own event loop; an error raised while it is up goes to the error stream
    // rather than stacking boxes without end.
    if (showing_) {
        std::cerr << "Cartivo: " << text << '\n';
        return;
    }
    showing_ = true;
    try {
        presenter_->Show(text, host::box::StopIcon, "Cartivo");
    } catch (...) {
        std::cerr << "Cartivo: " << text << '\n';
    }
    showing_ = false;
}

}  // namespace cartivo::ui
