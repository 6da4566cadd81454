// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProxyStyle>

namespace cartivo::ui {

// Qt's Windows style with the period's details: raised buttons with a light grey inner edge
// above and left, the focused or default button ringed in black, sunken boxes with a light
// grey inner edge below and right, drop-down lists as a sunken field in the list colour beside
// a grey arrow button, symmetric arrows, scroll bar tracks in the standard checkered grey
// whatever the window colour, scroll bar thumbs at least as long as the bar is thick, and
// message boxes that look the same whatever the desktop theme.
class PeriodStyle final : public QProxyStyle {
    Q_OBJECT

public:
    PeriodStyle();

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr,
                  const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
};

}  // namespace cartivo::ui
