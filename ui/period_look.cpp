#include "period_look.h"

#include <QApplication>
#include <QPalette>
#include <QStyleFactory>
#include <QWidget>

// Resources compiled into a static library must be registered by hand.
static void RegisterResources() {
    Q_INIT_RESOURCE(resources);
}

namespace cartivo::ui {

QFont ArialFont(double points, bool bold, bool italic) {
    QFont font("Arial");
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(points);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

void ApplyPeriodLook(QApplication& application) {
    RegisterResources();
    if (QStyle* style = QStyleFactory::create("Windows"))
        application.setStyle(style);
    application.setFont(ArialFont());
    QPalette palette = application.palette();
    palette.setColor(QPalette::Window, kWindowColour);
    palette.setColor(QPalette::Button, QColor(192, 192, 192));
    application.setPalette(palette);
}

void PaintBackground(QWidget& widget, const QColor& colour) {
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Window, colour);
    widget.setPalette(palette);
    widget.setAutoFillBackground(true);
}

}  // namespace cartivo::ui
