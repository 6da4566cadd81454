// SPDX-License-Identifier: GPL-3.0-or-later
// A window with a label and a button. A click on the button prints "clicked" and ends the
// program. With --grab FILE it saves the shown window as a picture and ends by itself.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle("Windows libraries check");
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel("Built with the cached Qt", &window));
    auto* button = new QPushButton("Close", &window);
    layout->addWidget(button);
    QObject::connect(button, &QPushButton::clicked, &application, [&application] {
        std::puts("clicked");
        std::fflush(stdout);
        application.quit();
    });
    window.show();

    const QStringList arguments = application.arguments();
    const qsizetype grab = arguments.indexOf("--grab");
    if (grab >= 0 && grab + 1 < arguments.size()) {
        const QString file = arguments.at(grab + 1);
        QTimer::singleShot(500, &window, [&window, &application, file] {
            const bool saved = window.grab().save(file);
            std::printf("%s %s, window %dx%d\n", saved ? "saved" : "could not save",
                        qPrintable(file), window.width(), window.height());
            std::fflush(stdout);
            application.exit(saved ? 0 : 1);
        });
    }
    return application.exec();
}
