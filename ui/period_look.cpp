#include "ui/period_look.h"

#include <QApplication>
#include <QPalette>
#include <QStyleFactory>
#include <QWidget>

// Resources compiled into a static library must be registered by hand.
static void RegisterResources() {
    Q_INIT_RESOURCE(resources);
}

namespace cartivo::ui {

QFont PeriodFont(const char* family, double points, bool bold, bool italic) {
    QFont font(family);
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(points);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

QFont ArialFont(double points, bool bold, bool italic) {
    return PeriodFont("Arial", points, bold, italic);
}

void ApplyPeriodLook(QApplication& application) {
    RegisterResources();
    if (QStyle* style = QStyleFactory::create("Windows"))
        application.setStyle(style);
    application.setFont(ArialFont());
    QPalette palette = application.palette();
    palette.setColor(QPalette::Window, kWindowColour);
    palette.setColor(QPalette::Button, kButtonFaceColour);
    application.setPalette(palette);
}

QIcon PeriodIcon(const char* name) {
    QIcon icon;
    const QString base = QString(":/cartivo/") + name;
    icon.addFile(base + ".png", QSize(32, 32));
    icon.addFile(base + "16.png", QSize(16, 16));
    return icon;
}

void PaintBackground(QWidget& widget, const QColor& colour) {
    // Most controls inherit the colour already; a palette of their own costs start-up time.
    if (widget.palette().color(QPalette::Window) != colour) {
        QPalette palette = widget.palette();
        palette.setColor(QPalette::Window, colour);
        widget.setPalette(palette);
    }
    widget.setAutoFillBackground(true);
}

}  // namespace cartivo::ui
