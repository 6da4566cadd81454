// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widget_factory.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>

#include "ui/command_button.h"
#include "ui/period_look.h"

namespace cartivo::ui {

namespace {

// What a frame's caption says, without the colon that leads to its contents ("Cartridge
// Slot :", "Frames : ").
QString CaptionWithoutColon(const QString& caption) {
    QString said = caption.trimmed();
    while (said.endsWith(':'))
        said.chop(1);
    return said.trimmed();
}

// The frame that holds the control, or that the control lies over as a sibling.
const QGroupBox* FrameOf(const QWidget& control) {
    const QWidget* parent = control.parentWidget();
    if (const auto* frame = qobject_cast<const QGroupBox*>(parent))
        return frame;
    if (!parent)
        return nullptr;
    for (const QGroupBox* frame : parent->findChildren<QGroupBox*>(Qt::FindDirectChildrenOnly)) {
        if (frame->geometry().contains(control.geometry()))
            return frame;
    }
    return nullptr;
}

void NameAfterFrame(QWidget& control) {
    // Captioned controls say their caption; a check box takes the label beside it.
    if (qobject_cast<QLabel*>(&control) || qobject_cast<QGroupBox*>(&control) ||
        qobject_cast<QAbstractButton*>(&control))
        return;
    const QGroupBox* frame = FrameOf(control);
    if (!frame)
        return;
    const QString name = CaptionWithoutColon(frame->title());
    control.setAccessibleName(name);
    // On Linux Qt gives a combo box's text as its name, and its caption as the labels whose
    // buddy it is: a hidden one carries the frame's caption there.
    if (qobject_cast<QComboBox*>(&control)) {
        auto* caption = new QLabel(name, control.parentWidget());
        caption->hide();
        caption->setBuddy(&control);
    }
}

// Names the check box that the label is the caption of: on the label's row, the nearest one
// that starts to its left.
void NameCheckBeside(const QLabel& label) {
    if (!label.parentWidget())
        return;
    QCheckBox* nearest = nullptr;
    for (QCheckBox* check :
         label.parentWidget()->findChildren<QCheckBox*>(Qt::FindDirectChildrenOnly)) {
        const QRect place = check->geometry();
        if (place.top() == label.geometry().top() && place.left() < label.geometry().left() &&
            (!nearest || place.left() > nearest->geometry().left()))
            nearest = check;
    }
    if (nearest)
        nearest->setAccessibleName(label.text());
}

}  // namespace

void NameAndPlace(QWidget& control, const char* name, TwipsPlace place) {
    control.setObjectName(name);
    control.setGeometry(TwipsRect(place));
    NameAfterFrame(control);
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
    NameCheckBeside(*label);
    return label;
}

}  // namespace cartivo::ui
