#include "ui/about_box.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "ui/period_look.h"
#include "ui/twips.h"

namespace cartivo::ui {

namespace {

QLabel* MakeLabel(QWidget* parent, const char* name, const char* text, QRect place) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setGeometry(place);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setWordWrap(true);
    return label;
}

}  // namespace

AboutBox::AboutBox(QWidget* owner)
    // A window of its own rather than a tool window, so it keeps its task-bar button.
    : SecondaryWindow(owner, Qt::Window, QPoint(2610, 3195)) {
    setObjectName("AboutGen");
    setWindowTitle("About...");
    setWindowIcon(PeriodIcon("about"));
    setFixedSize(Pixels(4095), Pixels(2940));
    PaintBackground(*this, kWindowColour);
    setFont(ArialFont());

    QLabel* title = MakeLabel(this, "Label2", "Sega Genesis Cartivo for Windows 95",
                              TwipsRect(120, 120, 3855, 735));
    title->setFont(ArialFont(14.25, true, true));
    MakeLabel(this, "Label3", "Written by the Cartivo developers", TwipsRect(105, 960, 3855, 255));
    MakeLabel(this, "Label4", "Free to use and share, without warranty",
              TwipsRect(120, 1320, 3975, 255));

    auto* frame = new QGroupBox("Updates :", this);
    frame->setObjectName("Frame1");
    frame->setGeometry(TwipsRect(120, 1560, 3855, 855));
    PaintBackground(*frame, kWindowColour);
    QLabel* web = MakeLabel(frame, "Label1", "The Cartivo project's repository",
                            TwipsRect(675, 240, 2505, 240));
    web->setFont(ArialFont(9.75));
    web->setWordWrap(false);
    web->adjustSize();  // the label takes the size of its text
    web->move(Pixels(675), Pixels(240));
    MakeLabel(frame, "Label5", "Write to us through the project's issue tracker",
              TwipsRect(120, 600, 3735, 255));

    auto* ok = new QPushButton("Ok...", this);
    ok->setObjectName("Command1");
    ok->setGeometry(TwipsRect(2880, 2520, 1095, 375));
    ok->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &QWidget::hide);
}

}  // namespace cartivo::ui
