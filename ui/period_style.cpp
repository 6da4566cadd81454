// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/period_style.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QFrame>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>
#include <algorithm>

#include "ui/period_edges.h"
#include "ui/period_look.h"

namespace cartivo::ui {

PeriodStyle::PeriodStyle() : QProxyStyle(QStyleFactory::create("Windows")) {}

namespace {

// The period's arrow: a solid triangle four pixels deep and seven wide, its tip one pixel,
// centred in the square Qt's Windows style centres its own in.
void DrawArrow(QPainter& painter, QStyle::PrimitiveElement direction, const QRect& rect,
               const QColor& colour, QPoint shift) {
    const int side = 2 * (std::min(rect.width(), rect.height()) / 2);
    const QPoint square(rect.x() + (rect.width() - side) / 2,
                        rect.y() + (rect.height() - side) / 2);
    const QPoint centre = square + QPoint(side / 2 - 1, side / 2 - 1) + shift;
    for (int step = 0; step < 4; ++step) {
        // The line `step` pixels from the tip, 2 * step + 1 pixels long.
        switch (direction) {
            case QStyle::PE_IndicatorArrowLeft:
                painter.fillRect(centre.x() - 1 + step, centre.y() - step, 1, 2 * step + 1, colour);
                break;
            case QStyle::PE_IndicatorArrowRight:
                painter.fillRect(centre.x() + 2 - step, centre.y() - step, 1, 2 * step + 1, colour);
                break;
            case QStyle::PE_IndicatorArrowUp:
                painter.fillRect(centre.x() - step, centre.y() - 1 + step, 2 * step + 1, 1, colour);
                break;
            default:
                painter.fillRect(centre.x() - step, centre.y() + 2 - step, 2 * step + 1, 1, colour);
                break;
        }
    }
}

bool IsArrow(QStyle::PrimitiveElement element) {
    return element == QStyle::PE_IndicatorArrowLeft || element == QStyle::PE_IndicatorArrowRight ||
           element == QStyle::PE_IndicatorArrowUp || element == QStyle::PE_IndicatorArrowDown;
}

// One pixel wide, just inside the rectangle.
void DrawOutline(QPainter& painter, const QRect& rect, const QColor& colour) {
    painter.fillRect(rect.left(), rect.top(), rect.width(), 1, colour);
    painter.fillRect(rect.left(), rect.bottom(), rect.width(), 1, colour);
    painter.fillRect(rect.left(), rect.top(), 1, rect.height(), colour);
    painter.fillRect(rect.right(), rect.top(), 1, rect.height(), colour);
}

}  // namespace

void PeriodStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                QPainter* painter, const QWidget* widget) const {
    if ((element == PE_Frame || element == PE_FrameLineEdit) && (option->state & State_Sunken)) {
        // Light grey as the inner edge below and right; Qt's Windows style puts the window
        // colour there.
        DrawSunkenPanel(*painter, option->rect, option->palette);
        return;
    }
    if (element == PE_FrameGroupBox) {
        // The etched frame Qt draws around a group, through the cheaper edges.
        const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option);
        if (frame && !(frame->features & QStyleOptionFrame::Flat) && frame->lineWidth == 1 &&
            frame->midLineWidth == 0) {
            DrawEtchedFrame(*painter, frame->rect, frame->palette);
            return;
        }
    }
    if (IsArrow(element)) {
        const bool sunken = option->state & State_Sunken;
        const QPoint shift = sunken ? QPoint(pixelMetric(PM_ButtonShiftHorizontal, option, widget),
                                             pixelMetric(PM_ButtonShiftVertical, option, widget))
                                    : QPoint();
        painter->save();
        if (option->state & State_Enabled) {
            DrawArrow(*painter, element, option->rect, option->palette.color(QPalette::ButtonText),
                      shift);
        } else {
            // Engraved: a white arrow one pixel down and right under the grey one.
            DrawArrow(*painter, element, option->rect, option->palette.color(QPalette::Light),
                      shift + QPoint(1, 1));
            DrawArrow(*painter, element, option->rect, option->palette.color(QPalette::Mid), shift);
        }
        painter->restore();
        return;
    }
    const bool raisedButton =
        (element == PE_PanelButtonCommand || element == PE_PanelButtonBevel) &&
        (option->state & State_Raised) && !(option->state & (State_Sunken | State_On));
    if (raisedButton) {
        // White and light grey above and left, black and dark grey below and right; Qt's own
        // button repeats the face colour where the light grey belongs.
        const QBrush face = option->palette.brush(QPalette::Button);
        DrawRaisedPanel(*painter, option->rect, option->palette, &face);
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
        DrawSunkenPanel(*painter, list->rect, palette, &field);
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
    const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
    if (element == CE_PushButtonBevel && button &&
        !(button->features & (QStyleOptionButton::Flat | QStyleOptionButton::HasMenu)) &&
        ((button->state & State_HasFocus) ||
         (button->features & QStyleOptionButton::DefaultButton))) {
        // The button with the focus, and a box's default button, are ringed in black, the
        // button drawn one pixel smaller inside. Pressed, it is a dark grey line on its face.
        DrawOutline(*painter, button->rect, button->palette.color(QPalette::Shadow));
        QStyleOptionButton inside = *button;
        inside.rect = button->rect.adjusted(1, 1, -1, -1);
        if (button->state & State_Sunken) {
            painter->fillRect(inside.rect, button->palette.brush(QPalette::Button));
            DrawOutline(*painter, inside.rect, button->palette.color(QPalette::Dark));
        } else {
            drawPrimitive(PE_PanelButtonCommand, &inside, painter, widget);
        }
        return;
    }
    // A sunken or raised panel frame, the picture's among them, as Qt draws it but through the
    // cheaper edges.
    const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option);
    if (element == CE_ShapedFrame && frame && frame->frameShape == QFrame::WinPanel &&
        (frame->state & (State_Sunken | State_Raised))) {
        if (frame->state & State_Sunken) {
            DrawSunkenPanel(*painter, frame->rect, frame->palette);
        } else {
            DrawRaisedPanel(*painter, frame->rect, frame->palette);
        }
        return;
    }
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

int PeriodStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                           QStyleHintReturn* returnData) const {
    // What a desktop theme would otherwise change in the message boxes: the order of their
    // buttons, icons on them, and the access key it writes into "OK" and "Cancel", which the
    // period's boxes do not underline. No button caption of the program's own has an access
    // key. Asked without a button, the hint also decides whether focus rectangles show.
    switch (hint) {
        case SH_UnderlineShortcut:
            if (qobject_cast<const QAbstractButton*>(widget))
                return 0;
            return QProxyStyle::styleHint(hint, option, widget, returnData);
        case SH_DialogButtonBox_ButtonsHaveIcons:
            return 0;
        case SH_DialogButtonLayout:
            return QDialogButtonBox::WinLayout;
        default:
            return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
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
    // The period's scroll bars are 16 pixels thick, their arrow buttons as long, whatever the
    // system's metrics say (Windows' own are 17).
    if (metric == PM_ScrollBarExtent)
        return 16;
    return QProxyStyle::pixelMetric(metric, option, widget);
}

}  // namespace cartivo::ui
