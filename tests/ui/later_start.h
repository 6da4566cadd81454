// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoreApplication>
#include <chrono>
#include <future>
#include <optional>
#include <string>

#include "ui/single_window.h"

namespace cartivo::test {

// A later start runs on its own thread, as it would in its own process, while this one's
// event loop answers it.
template <typename Result>
Result WhileAnswering(std::future<Result> later) {
    using namespace std::chrono_literals;
    while (later.wait_for(0ms) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::processEvents();  // the hand-over reaches the receiver after its answer
    return later.get();
}

inline std::future<ui::SingleWindow::Outcome> StartLater(
    const std::string& settings, std::optional<std::string> image,
    std::chrono::milliseconds answerTime = std::chrono::seconds(5)) {
    return std::async(std::launch::async, [settings, image, answerTime] {
        ui::SingleWindow later(settings, answerTime);
        return later.ClaimOrHandOver(image);
    });
}

}  // namespace cartivo::test
