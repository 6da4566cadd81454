// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPalette>
#include <QPixmap>

class QApplication;
class QWidget;

namespace cartivo::ui {

// The period's colours, red, green and blue from 0 to 255.
inline constexpr QColor kWindowColour(192, 192, 255);        // every window's light blue-violet
inline constexpr QColor kButtonFaceColour(192, 192, 192);    // the grey face of buttons
inline constexpr QColor kSystemWindowColour(255, 255, 255);  // lists and text boxes
inline constexpr QColor kTextColour(0, 0, 0);                // text on any background
inline constexpr QColor kLightEdgeColour(255, 255, 255);     // outer edge above and left
inline constexpr QColor kMidlightEdgeColour(223, 223, 223);  // inner edge above and left
inline constexpr QColor kDarkEdgeColour(128, 128, 128);      // inner edge below and right
inline constexpr QColor kShadowEdgeColour(0, 0, 0);          // outer edge below and right
inline constexpr QColor kHighlightColour(0, 0, 128);         // a selected entry's navy
inline constexpr QColor kHighlightedTextColour(255, 255, 255);
inline constexpr QColor kDisabledTextColour(128, 128, 128);
inline constexpr QColor kDirectoryListColour(128, 128, 255);  // the cartridge selector's folders
inline constexpr QColor kDirectoryTextColour(0, 0, 0);
inline constexpr QColor kLineColour(0, 0, 0);

// A font of the period's. Once the period look is applied, a family the machine lacks is
// drawn from its stand-in: Arial's metric twin, for MS Sans Serif too.
QFont PeriodFont(const char* family, double points, bool bold = false, bool italic = false);

// Arial 8.25 pt; where Arial is missing, its metric twin (Liberation Sans, Arimo).
QFont ArialFont(double points = 8.25, bool bold = false, bool italic = false);

// Every colour role of the period's desktop, the same whether a window is active or not.
QPalette PeriodPalette();

// The Windows style of the period, the windows' font and the period palette, for the whole
// application and whatever the desktop theme says.
void ApplyPeriodLook(QApplication& application);

// The secondary windows' icons, with a 32 x 32 and a 16 x 16 image each.
QIcon PeriodIcon(const char* name);

// One of the program's own images ("about.png"), read by the built-in PNG reader alone:
// reading by the file's name first loads every image format plugin to ask each about it.
// What start-up shows needs no reader at all: see embedded_image.h.
QPixmap ResourcePixmap(const char* name);

// Fills the widget with a background colour of its own.
void PaintBackground(QWidget& widget, const QColor& colour);

}  // namespace cartivo::ui
