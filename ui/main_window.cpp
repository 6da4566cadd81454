// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/main_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>

#include "host/host_error.h"
#include "host/number_text.h"
#include "ui/about_box.h"
#include "ui/command_button.h"
#include "ui/file_selector.h"
#include "ui/fixed_size.h"
#include "ui/frame_scroll_bar.h"
#include "ui/image_drop.h"
#include "ui/keys_help.h"
#include "ui/period_look.h"
#include "ui/text_box.h"
#include "ui/twips.h"
#include "ui/wheel_with_focus.h"
#include "ui/widget_factory.h"
#include "ui/window_manager_hints.h"

namespace cartivo::ui {

namespace {

constexpr const char* kCaption = "Sega Genesis Cartivo 1.3 for Genem 0.17 DOS";
constexpr int kDesignLeft = 1245;
constexpr int kDesignTop = 1890;
// Only a title bar that can be grabbed keeps the stored place; this much of it must show.
constexpr int kTitleBarPixels = 20;

}  // namespace

MainWindow::MainWindow(host::Host& host)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      host_(host),
      launcher_(host, *this) {
    setObjectName("Cartivo");
    setWindowTitle(kCaption);
    KeepFixedSize(*this, QSize(Pixels(6255), Pixels(3705)));
    PaintBackground(*this, kWindowColour);
    setFont(ArialFont());
    BuildControls();
    BindHandlers();
    SetTabOrder();
    new ImageDrop(*this, host_);  // owned by the window
    WatchTaskFailures();
    SetWindowPosition(kDesignTop, kDesignLeft);
}

MainWindow::~MainWindow() = default;

void MainWindow::BuildControls() {
    picture1_ = Place<QLabel>(this, "Picture1", {-15, 0, 6285, 1110});
    picture1_->setPixmap(QPixmap(":/cartivo/banner.png"));
    // The period's sunken picture edge: two-tone, as the text boxes'.
    picture1_->setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    picture1_->setFocusPolicy(Qt::TabFocus);
    picture1_->setFixedSize(picture1_->pixmap().size() + QSize(4, 4));

    frame3_ = MakeFrame(this, "Frame3", "Language", {0, 1200, 2295, 615});
    frame4_ = MakeFrame(this, "Frame4", "Frames : ", {0, 1800, 2295, 615});
    frame_ = Place<FrameScrollBar>(frame4_, "Frame", {105, 240, 2055, 255});
    frame_->setRange(launch::kMinimumFrames, launch::kMaximumFrames);
    frame_->setValue(2);
    frame_->setSingleStep(1);
    frame_->setPageStep(1);
    TakeWheelOnlyWithFocus(*frame_);

    frame2_ = MakeFrame(this, "Frame2", "Z80 Emulation", {0, 2400, 2295, 615});
    check4_ = MakeCheck(frame2_, "Check4", {240, 240, 255, 255});
    MakeLabel(frame2_, "Label4", "Z80 on", {480, 240, 615, 255}, Qt::AlignHCenter,
              LabelBackground::WindowColour);
    check3_ = MakeCheck(frame2_, "Check3", {1200, 240, 255, 255});
    MakeLabel(frame2_, "Label3", "Fake Z80", {1560, 240, 735, 255}, Qt::AlignLeft,
              LabelBackground::Transparent);

    frame7_ = MakeFrame(this, "Frame7", "Sound setup", {0, 3000, 2295, 615});
    check2_ = MakeCheck(frame7_, "Check2", {240, 240, 255, 255});
    MakeLabel(frame7_, "Label2", "No sound", {480, 240, 855, 255}, Qt::AlignHCenter,
              LabelBackground::WindowColour);

    frame1_ = MakeFrame(this, "Frame1", "Cartridge Slot :", {2400, 1200, 3855, 615});
    text1_ = Place<TextBox>(frame1_, "Text1", {120, 240, 3255, 315});
    command4_ = MakeButton(frame1_, "Command4", "...", {3480, 240, 255, 255});

    frame6_ = MakeFrame(this, "Frame6", "ZIP Support", {2400, 1800, 1335, 615});
    check1_ = MakeCheck(frame6_, "Check1", {120, 240, 255, 255});
    MakeLabel(frame6_, "Label1", "Enable", {480, 240, 735, 255}, Qt::AlignLeft,
              LabelBackground::WindowColour);

    frame8_ = MakeFrame(this, "Frame8", "Joypad", {3840, 1800, 2415, 615});
    check5_ = MakeCheck(frame8_, "Check5", {120, 240, 255, 255});
    MakeLabel(frame8_, "Label5", "Enable", {480, 240, 735, 255}, Qt::AlignLeft,
              LabelBackground::Transparent);

    frame5_ = MakeFrame(this, "Frame5", "Genem location and selector", {2400, 2400, 3855, 615});

    // These lie over their frames as controls of the window itself, drawn above them.
    combo1_ = Place<QComboBox>(this, "Combo1", {90, 1440, 2055, 330});
    combo1_->setEditable(true);
    languageBox_ = new TextBox(combo1_);
    combo1_->setLineEdit(languageBox_);
    // The period's combo box keeps exactly what was typed: no completion, no insertion.
    combo1_->setCompleter(nullptr);
    combo1_->setInsertPolicy(QComboBox::NoInsert);
    combo1_->addItems(
        {"1 - USA text in game", "2 - Japanese text in game", "3 - European text in game"});
    combo1_->setEditText("Combo1");
    TakeWheelOnlyWithFocus(*combo1_);
    text4_ = Place<TextBox>(this, "Text4", {2490, 2640, 3255, 315});
    text4_->Show("c:\\sega\\genem\\genem.exe");
    command3_ = MakeButton(this, "Command3", "...", {5850, 2640, 255, 255});
    command3_->setFont(PeriodFont("MS Sans Serif", 8.25));
    for (QWidget* over : {static_cast<QWidget*>(combo1_), static_cast<QWidget*>(text4_),
                          static_cast<QWidget*>(command3_)}) {
        over->raise();
    }

    // The line from 2400 to 6240 twips covers both end points, so one pixel more than 3840.
    line1_ = Place<QFrame>(this, "Line1", {2400, 3120, 3840 + kTwipsPerPixel, kTwipsPerPixel});
    PaintBackground(*line1_, kLineColour);

    command1_ = MakeButton(this, "Command1", "Genem keys", {2400, 3240, 1215, 405});
    run_ = MakeButton(this, "Run", "Run", {3720, 3240, 975, 405});
    run_->setFont(ArialFont(8.25, true));
    quit_ = MakeButton(this, "Quit", "Quit", {4800, 3240, 975, 405});
    command2_ = MakeButton(this, "Command2", "?", {5880, 3240, 330, 405});
    command2_->setFont(ArialFont(8.25, true));
}

void MainWindow::BindHandlers() {
    connect(frame_, &QScrollBar::valueChanged, this, &MainWindow::ShowFrameCaption);
    connect(frame_, &QScrollBar::sliderMoved, this, &MainWindow::ShowFrameCaption);
    connect(text1_, &QLineEdit::textChanged, this, &MainWindow::ApplyZipRule);
    // An entry chosen from the list is put in whole, so it too is shown from its start.
    connect(combo1_, &QComboBox::currentIndexChanged, languageBox_, &TextBox::ShowFromStart);
    // The user's clicks only: a box set by the program leaves its partner alone.
    connect(check4_, &QCheckBox::clicked, this, [this] { check3_->setChecked(false); });
    connect(check3_, &QCheckBox::clicked, this, [this] { check4_->setChecked(false); });
    connect(command1_, &QPushButton::clicked, this, [this] { ShowKeysHelp(); });
    connect(command2_, &QPushButton::clicked, this, &MainWindow::ShowAboutBox);
    connect(command3_, &QPushButton::clicked, this,
            [this] { Guarded("Find out the Emulator...", [this] { ShowEmulatorSelector(); }); });
    connect(command4_, &QPushButton::clicked, this, [this] {
        Guarded("Select a Sega Megadrive/Genesis Cartridge Image...",
                [this] { ShowCartridgeSelector(); });
    });
    connect(run_, &QPushButton::clicked, this,
            [this] { Guarded("Run", [this] { launcher_.Run(); }); });
    connect(quit_, &QPushButton::clicked, this,
            [this] { Guarded("Quit", [this] { launcher_.Quit(); }); });
}

void MainWindow::SetTabOrder() {
    const QList<QWidget*> order = {run_,      quit_,   command1_, combo1_,   text4_,    command3_,
                                   command2_, frame_,  text1_,    command4_, picture1_, check2_,
                                   check4_,   check1_, check3_,   check5_};
    for (qsizetype i = 0; i + 1 < order.size(); ++i)
        setTabOrder(order[i], order[i + 1]);
    run_->setFocus();
}

void MainWindow::WatchTaskFailures() {
    // The host learns of a program's end on a thread of its own; its boxes are shown here, on
    // this thread, when no other box or modal window is up, so that boxes never stack.
    auto* poll = new QTimer(this);
    poll->setInterval(kTaskFailurePollMilliseconds);
    connect(poll, &QTimer::timeout, this, [this] {
        if (reportingTaskFailures_ || ending_ || QApplication::activeModalWidget())
            return;
        reportingTaskFailures_ = true;
        host_.ReportTaskFailures();
        reportingTaskFailures_ = false;
    });
    poll->start();
}

bool MainWindow::Load() {
    bool loaded = false;
    Guarded("Cartivo.ini", [&] { loaded = launcher_.LoadSettings(); });
    return loaded && !ending_;
}

void MainWindow::EndProgram() {
    ending_ = true;
    for (FileSelector* selector : {gameSelector_.get(), exeSelector_.get()}) {
        if (selector)
            selector->AllowClose();
    }
    if (about_)
        about_->AllowClose();
    QApplication::closeAllWindows();
    QCoreApplication::quit();
}

void MainWindow::showEvent(QShowEvent* event) {
    AskForTitleAndBorderOnly(*this);  // before the window manager sees the window
    QWidget::showEvent(event);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // Only Quit ends the launcher: it is the one way that saves the settings.
    if (ending_) {
        event->accept();
    } else {
        event->ignore();
    }
}

void MainWindow::Guarded(const char* title, const std::function<void()>& handler) {
    try {
        handler();
    } catch (const host::HostError& error) {
        host_.MessageBox(error.what(), host::box::StopIcon, title);
    }
}

void MainWindow::ShowFrameCaption(int value) {
    frame4_->setTitle(QString::fromStdString("Frames :" + host::NumberToText(value)));
}

void MainWindow::ApplyZipRule(const QString& imagePath) {
    check1_->setChecked(launch::EndsInZip(imagePath.toStdString()));
}

void MainWindow::ShowKeysHelp() {
    host_.MessageBox(KeysHelpText(), kKeysHelpStyle, "Keys");
}

std::string MainWindow::EmulatorPath() const {
    return text4_->text().toStdString();
}
void MainWindow::SetEmulatorPath(const std::string& path) {
    text4_->Show(QString::fromStdString(path));
}
std::string MainWindow::ImagePath() const {
    return text1_->text().toStdString();
}
void MainWindow::SetImagePath(const std::string& path) {
    text1_->Show(QString::fromStdString(path));
}
std::string MainWindow::Language() const {
    return combo1_->currentText().toStdString();
}
void MainWindow::SetLanguage(const std::string& language) {
    combo1_->setEditText(QString::fromStdString(language));
    languageBox_->ShowFromStart();
}
int MainWindow::Frames() const {
    return frame_->value();
}
void MainWindow::SetFrames(int frames) {
    frame_->setValue(frames);
}

QCheckBox* MainWindow::CheckBoxFor(launch::CheckBox box) const {
    switch (box) {
        case launch::CheckBox::NoSound:
            return check2_;
        case launch::CheckBox::Z80On:
            return check4_;
        case launch::CheckBox::ZipSupport:
            return check1_;
        case launch::CheckBox::FakeZ80:
            return check3_;
        case launch::CheckBox::Joypad:
            return check5_;
    }
    return check1_;
}

int MainWindow::Check(launch::CheckBox box) const {
    return CheckBoxFor(box)->isChecked() ? 1 : 0;
}
void MainWindow::SetCheck(launch::CheckBox box, int value) {
    CheckBoxFor(box)->setChecked(value != 0);
}

float MainWindow::WindowTop() const {
    return pos() == placedAt_ ? topTwips_ : static_cast<float>(pos().y() * kTwipsPerPixel);
}

float MainWindow::WindowLeft() const {
    return pos() == placedAt_ ? leftTwips_ : static_cast<float>(pos().x() * kTwipsPerPixel);
}

void MainWindow::SetWindowPosition(float top, float left) {
    QPoint place(Pixels(left), Pixels(top));
    const QRect titleBar(place, QSize(width(), kTitleBarPixels));
    bool visible = false;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect shown = screen->geometry().intersected(titleBar);
        if (shown.width() >= kTitleBarPixels * 2 && shown.height() >= kTitleBarPixels / 2) {
            visible = true;
        }
    }
    if (!visible) {
        top = kDesignTop;
        left = kDesignLeft;
        place = QPoint(Pixels(left), Pixels(top));
    }
    topTwips_ = top;
    leftTwips_ = left;
    move(place);
    placedAt_ = pos();
}

void MainWindow::ShowEmulatorSelector() {
    if (!exeSelector_) {
        exeSelector_ = std::make_unique<FileSelector>(
            host_, ExeFileSelectorDesign(),
            [this](const std::string& path) { SetEmulatorPath(path); });
    }
    exeSelector_->ShowWithoutWaiting();
}

void MainWindow::ShowCartridgeSelector() {
    if (!gameSelector_) {
        gameSelector_ =
            std::make_unique<FileSelector>(host_, GameFileSelectorDesign(),
                                           [this](const std::string& path) { SetImagePath(path); });
    }
    gameSelector_->ShowWithoutWaiting();
    // At once, without waiting for a choice: the path the selector shows now.
    SetImagePath(gameSelector_->SelectedText());
}

void MainWindow::ShowAboutBox() {
    if (!about_)
        about_ = std::make_unique<AboutBox>();
    about_->ShowWithoutWaiting();
}

void MainWindow::SetBusy(bool busy) {
    if (busy) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        QApplication::restoreOverrideCursor();
    }
}

}  // namespace cartivo::ui
