// SPDX-License-Identifier: GPL-3.0-or-later
// The least Qt program that shows a window with a line of text: what Cartivo's start-up is
// measured against, as a whole process.
#include <QApplication>
#include <QLabel>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle("bare");
    window.setFixedSize(417, 247);
    new QLabel("Sega Genesis Cartivo 1.3 for Genem 0.17 DOS", &window);
    window.show();
    return application.exec();
}
