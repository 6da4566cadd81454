// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLabel>
#include <QWidget>
#include <memory>

namespace cartivo::bench {

// The least window that shows a line of text, so both sides pay for the fonts: what Cartivo's
// start-up is measured against.
inline std::unique_ptr<QWidget> MakeBareWindow() {
    auto window = std::make_unique<QWidget>();
    window->setWindowTitle("bare");
    window->setFixedSize(417, 247);
    new QLabel("Sega Genesis Cartivo 1.3 for Genem 0.17 DOS", window.get());
    return window;
}

}  // namespace cartivo::bench
