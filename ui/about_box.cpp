// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/about_box.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "ui/command_button.h"
#include "ui/fixed_size.h"
#include "ui/period_look.h"
#include "ui/twips.h"
#include "ui/widget_factory.h"

namespace cartivo::ui {

namespace {

// The box's labels centre their text and wrap it at word boundaries when it is longer.
QLabel* MakeCentredLabel(QWidget* parent, const char* name, const char* text, TwipsPlace place,
                         LabelBackground background = LabelBackground::WindowColour) {
    QLabel* label = MakeLabel(parent, name, text, place, Qt::AlignHCenter, background);
    label->setWordWrap(true);
    return label;
}

}  // namespace

AboutBox::AboutBox()
    // A window of its own rather than a tool window, so it keeps its task-bar button.
    : SecondaryWindow(Qt::Window, QPoint(2610, 3195)) {
    setObjectName("AboutGen");
    setWindowTitle("About...");
    setWindowIcon(PeriodIcon("about"));
    KeepFixedSize(*this, QSize(Pixels(4095), Pixels(2940)));
    PaintBackground(*this, kWindowColour);
    setFont(ArialFont());

    QLabel* title = MakeCentredLabel(this, "Label2", "Sega Genesis Cartivo for Windows 95",
                                     {120, 120, 3855, 735});
    title->setFont(ArialFont(14.25, true, true));
    MakeCentredLabel(this, "Label3", "Written by the Cartivo developers", {105, 960, 3855, 255});
    MakeCentredLabel(this, "Label4", "Free to use and share, without warranty",
                     {120, 1320, 3975, 255});

    QGroupBox* frame = MakeFrame(this, "Frame1", "Updates :", {120, 1560, 3855, 855});
    QLabel* web = MakeCentredLabel(frame, "Label1", "The Cartivo project's repository",
                                   {675, 240, 2505, 240});
    web->setFont(ArialFont(9.75));
    web->setWordWrap(false);
    web->adjustSize();  // the label takes the size of its text
    web->move(Pixels(675), Pixels(240));
    MakeCentredLabel(frame, "Label5", "Write to us through the project's issue tracker",
                     {120, 600, 3735, 255}, LabelBackground::Transparent);

    CommandButton* ok = MakeButton(this, "Command1", "Ok...", {2880, 2520, 1095, 375});
    connect(ok, &QPushButton::clicked, this, &QWidget::hide);
}

}  // namespace cartivo::ui
