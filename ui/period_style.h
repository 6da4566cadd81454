// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProxyStyle>

namespace cartivo::ui {

// Qt's Windows style with the period's details: raised buttons with a light grey inner edge
// above and left, drop-down lists as a sunken field in the list colour beside a grey arrow
// button, scroll bar tracks in the standard checkered grey whatever the window colour, and
// scroll bar thumbs at least as long as the bar is thick.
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
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
};

}  // namespace cartivo::ui
