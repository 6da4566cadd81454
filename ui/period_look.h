#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>

class QApplication;
class QWidget;

namespace cartivo::ui {

inline const QColor kWindowColour(192, 192, 255);

// Arial 8.25 pt; where Arial is missing, fontconfig gives its metric twin Liberation Sans.
QFont ArialFont(double points = 8.25, bool bold = false, bool italic = false);

// The Windows style of the period, the windows' font and their light blue-violet.
void ApplyPeriodLook(QApplication& application);

// The secondary windows' icons, with a 32 x 32 and a 16 x 16 image each.
QIcon PeriodIcon(const char* name);

// Fills the widget with a background colour of its own.
void PaintBackground(QWidget& widget, const QColor& colour);

}  // namespace cartivo::ui
