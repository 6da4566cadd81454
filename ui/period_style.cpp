// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/period_style.h"

#include <qdrawutil.h>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>

#include "ui/period_look.h"

namespace cartivo::ui {

PeriodStyle::PeriodStyle() : QProxyStyle(QStyleFactory::create("Windows")) {}

void PeriodStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                QPainter* painter, const QWidget* widget) const {
    const bool raisedButton =
        (element == PE_PanelButtonCommand || element == PE_PanelButtonBevel) &&
        (option->state & State_Raised) && !(option->state & (State_Sunken | State_On));
    if (raisedButton) {
        // White and light grey above and left, black and dark grey below and right; Qt's own
        // button repeats the face colour where the light grey belongs.
        const QBrush face = option->palette.brush(QPalette::Button);
        qDrawWinPanel(painter, option->rect, option->palette, false, &face);
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void PeriodStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                     QPainter* painter, const QWidget* widget) const {
    const auto* list = qstyleoption_cast<const QStyleOptionComboBox*>(option);
    if (control != CC_ComboBox || !list || list->editable) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    // Qt fills a drop-down list that cannot be typed into with the button face, field and all.
    const QPalette& palette = list->palette;
    const QBrush field = palette.brush(QPalette::Base);
    if (list->frame) {
        qDrawWinPanel(painter, list->rect, palette, true, &field);
    } else {
        painter->fillRect(list->rect, field);
    }
    const bool pressed =
        list->activeSubControls == SC_ComboBoxArrow && (list->state & State_Sunken);
    QStyleOption arrow = *list;
    arrow.rect = subControlRect(CC_ComboBox, list, SC_ComboBoxArrow, widget);
    arrow.state = (list->state & State_Enabled) | (pressed ? State_Sunken : State_Raised);
    painter->save();
    drawPrimitive(PE_PanelButtonBevel, &arrow, painter, widget);
    if (pressed)
        arrow.rect.translate(1, 1);
    drawPrimitive(PE_IndicatorArrowDown, &arrow, painter, widget);
    painter->restore();
    // The label is drawn next with the pen left here, highlighted while the list has the focus.
    if (list->state & State_HasFocus) {
        painter->fillRect(subControlRect(CC_ComboBox, list, SC_ComboBoxEditField, widget),
                          palette.brush(QPalette::Highlight));
        painter->setPen(palette.color(QPalette::HighlightedText));
    } else {
        painter->setPen(palette.color(QPalette::Text));
    }
}

void PeriodStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                              const QWidget* widget) const {
    if (element == CE_ScrollBarAddPage || element == CE_ScrollBarSubPage) {
        // The track is checkered from white and the button face, never from the colour of the
        // window the bar stands in.
        QStyleOption track = *option;
        track.palette.setColor(QPalette::Window, kButtonFaceColour);
        track.palette.setColor(QPalette::Light, kLightEdgeColour);
        QProxyStyle::drawControl(element, &track, painter, widget);
        return;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

int PeriodStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                             const QWidget* widget) const {
    if (metric == PM_ScrollBarSliderMin) {
        if (const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option)) {
            // A square thumb: as long as the bar is thick.
            const int thickness =
                bar->orientation == Qt::Horizontal ? bar->rect.height() : bar->rect.width();
            if (thickness > 0)
                return thickness;
        }
    }
    return QProxyStyle::pixelMetric(metric, option, widget);
}

}  // namespace cartivo::ui
