// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>
#include <utility>

#include "ui/twips.h"

class QCheckBox;
class QGroupBox;
class QLabel;

namespace cartivo::ui {

class CommandButton;

// Gives a made control the name that the layout fixes and its place in twips. A control with
// no caption of its own (a text box, a list, a scroll bar) is named for screen readers after
// the frame it lies in, or over: make the frame first, as it is drawn behind.
void NameAndPlace(QWidget& control, const char* name, TwipsPlace place);

// Makes a control as a child of parent; the arguments go to its constructor before the parent.
template <typename Control, typename... Arguments>
Control* Place(QWidget* parent, const char* name, TwipsPlace place, Arguments&&... arguments) {
    auto* control = new Control(std::forward<Arguments>(arguments)..., parent);
    NameAndPlace(*control, name, place);
    return control;
}

// A captioned group box in the windows' background colour.
QGroupBox* MakeFrame(QWidget* parent, const char* name, const char* caption, TwipsPlace place);

// A command button that Space and Enter press while it has the focus.
CommandButton* MakeButton(QWidget* parent, const char* name, const char* caption, TwipsPlace place);

// A check box in the windows' background colour; its caption is a label beside it, made after
// it by MakeLabel.
QCheckBox* MakeCheck(QWidget* parent, const char* name, TwipsPlace place);

enum class LabelBackground { WindowColour, Transparent };

// A label whose text starts at its top edge. Beside a check box on its row, to its right, it is
// that box's caption, and names the box for screen readers.
QLabel* MakeLabel(QWidget* parent, const char* name, const char* text, TwipsPlace place,
                  Qt::Alignment alignment, LabelBackground background);

}  // namespace cartivo::ui
