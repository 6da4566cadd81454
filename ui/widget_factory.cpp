// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widget_factory.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>

#include "ui/command_button.h"
#include "ui/period_look.h"

namespace cartivo::ui {

void NameAndPlace(QWidget& control, const char* name, TwipsPlace place) {
    control.setObjectName(name);
    control.setGeometry(TwipsRect(place));
}

QGroupBox* MakeFrame(QWidget* parent, const char* name, const char* caption, TwipsPlace place) {
    auto* frame = Place<QGroupBox>(parent, name, place, caption);
    PaintBackground(*frame, kWindowColour);
    return frame;
}

CommandButton* MakeButton(QWidget* parent, const char* name, const char* caption,
                          TwipsPlace place) {
    return Place<CommandButton>(parent, name, place, caption);
}

QCheckBox* MakeCheck(QWidget* parent, const char* name, TwipsPlace place) {
    auto* check = Place<QCheckBox>(parent, name, place);
    // A button fills its background from the button face; around the box it is the window's.
    check->setBackgroundRole(QPalette::Window);
    PaintBackground(*check, kWindowColour);
    return check;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const char* text, TwipsPlace place,
                  Qt::Alignment alignment, LabelBackground background) {
    auto* label = Place<QLabel>(parent, name, place, text);
    label->setAlignment(alignment | Qt::AlignTop);
    if (background == LabelBackground::WindowColour)
        PaintBackground(*label, kWindowColour);
    return label;
}

}  // namespace cartivo::ui
