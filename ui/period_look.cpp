// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/period_look.h"

#include <QApplication>
#include <QFontDatabase>
#include <QImageReader>
#include <QPixmap>
#include <QWidget>
#include <string>

#include "ui/embedded_image.h"
#include "ui/period_style.h"

// Resources compiled into a static library must be registered by hand.
static void RegisterResources() {
    Q_INIT_RESOURCE(resources);
}

namespace cartivo::ui {

namespace {

constexpr char kArial[] = "Arial";
constexpr char kMsSansSerif[] = "MS Sans Serif";

// Names, in Qt's own table of substitutes, what draws the period's two fonts on a machine
// that lacks them: for Arial its first metric twin, in fontconfig's own order; for MS Sans
// Serif whatever draws Arial, as Windows itself draws MS Sans Serif from an Arial-like face.
// Left to the font database, each missing family would be looked for among every font at the
// first paint, and MS Sans Serif would come out as the desktop's generic sans, wider than
// either. With no twin installed, Arial is left to fontconfig.
void NameStandIns() {
    const QStringList installed = QFontDatabase::families();
    auto has = [&installed](const QString& family) {
        return installed.contains(family, Qt::CaseInsensitive);
    };
    QString arial = kArial;
    if (!has(arial)) {
        for (const char* twin : {"Arimo", "Liberation Sans", "Albany", "Albany AMT"}) {
            if (has(twin)) {
                arial = twin;
                QFont::insertSubstitution(kArial, arial);
                break;
            }
        }
    }
    if (!has(kMsSansSerif))
        QFont::insertSubstitution(kMsSansSerif, arial);
}

}  // namespace

QFont PeriodFont(const char* family, double points, bool bold, bool italic) {
    QFont font(QFont::substitute(family));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(points);
    font.setBold(bold);
    font.setItalic(italic);
    // Windows 95 put the glyphs of Latin text side by side, with no OpenType shaping; scripts
    // that need shaping still get it.
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

QFont ArialFont(double points, bool bold, bool italic) {
    return PeriodFont(kArial, points, bold, italic);
}

QPalette PeriodPalette() {
    QPalette palette;
    for (const QPalette::ColorGroup group :
         {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = group == QPalette::Disabled;
        const QColor text = disabled ? kDisabledTextColour : kTextColour;
        palette.setColor(group, QPalette::Window, kWindowColour);
        palette.setColor(group, QPalette::WindowText, text);
        palette.setColor(group, QPalette::Base, kSystemWindowColour);
        palette.setColor(group, QPalette::AlternateBase, kSystemWindowColour);
        palette.setColor(group, QPalette::Text, text);
        palette.setColor(group, QPalette::PlaceholderText, kDisabledTextColour);
        palette.setColor(group, QPalette::Button, kButtonFaceColour);
        palette.setColor(group, QPalette::ButtonText, text);
        palette.setColor(group, QPalette::BrightText, kLightEdgeColour);
        palette.setColor(group, QPalette::Light, kLightEdgeColour);
        palette.setColor(group, QPalette::Midlight, kMidlightEdgeColour);
        palette.setColor(group, QPalette::Mid, kDarkEdgeColour);
        palette.setColor(group, QPalette::Dark, kDarkEdgeColour);
        palette.setColor(group, QPalette::Shadow, kShadowEdgeColour);
        palette.setColor(group, QPalette::Highlight,
                         disabled ? kDisabledTextColour : kHighlightColour);
        palette.setColor(group, QPalette::HighlightedText, kHighlightedTextColour);
        palette.setColor(group, QPalette::ToolTipBase, QColor(255, 255, 225));
        palette.setColor(group, QPalette::ToolTipText, kTextColour);
        palette.setColor(group, QPalette::Link, QColor(0, 0, 255));
        palette.setColor(group, QPalette::LinkVisited, QColor(128, 0, 128));
    }
    return palette;
}

void ApplyPeriodLook(QApplication& application) {
    RegisterResources();
    NameStandIns();
    application.setStyle(new PeriodStyle());  // the application owns its style
    // After the style, which would otherwise bring its own palette; a palette set on the
    // application also wins over the one the desktop theme offers.
    application.setPalette(PeriodPalette());
    application.setFont(ArialFont());
    // For every window without an icon of its own, message boxes included: the desktop's
    // title bars and task bar show Cartivo's rather than the theme's generic one.
    application.setWindowIcon(QIcon(PixmapOf(kWindowIconImage)));
}

QIcon PeriodIcon(const char* name) {
    QIcon icon;
    const std::string base(name);
    icon.addPixmap(ResourcePixmap((base + ".png").c_str()));
    icon.addPixmap(ResourcePixmap((base + "16.png").c_str()));
    return icon;
}

QPixmap ResourcePixmap(const char* name) {
    QImageReader reader(QString(":/cartivo/") + name, "png");
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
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
