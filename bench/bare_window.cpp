// SPDX-License-Identifier: GPL-3.0-or-later
// The bare window as a whole process of its own.
#include <QApplication>

#include "bench/bare_window.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const auto window = cartivo::bench::MakeBareWindow();
    window->show();
    return application.exec();
}
