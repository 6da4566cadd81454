#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle("Sega Genesis Cartivo 1.3 for Genem 0.17 DOS");
    window.setFixedSize(417, 247);
    window.show();
    return application.exec();
}
