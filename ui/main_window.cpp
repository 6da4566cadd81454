// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/main_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <stdexcept>

#include "host/host_error.h"
#include "host/number_text.h"
#include "launch/options.h"
#include "ui/about_box.h"
#include "ui/close_requests.h"
#include "ui/command_button.h"
#include "ui/embedded_image.h"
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

// Builds the main window and carries data between its controls and launcher_, which loads the
// settings, runs the emulator and quits. The constructor makes the controls first, because the
// handlers, the tab order and the drop filter all work on them. The selector, Run and Quit buttons
// go through Guarded(), which turns a HostError into a box. The image path may come from typing, a
// drop, a hand-over or the selector, and a change of its text runs ApplyZipRule(). Task failures
// and close requests that meet an open modal window wait for it to close.
constexpr const char* kCaption = "Sega Genesis Cartivo 1.3 for Genem 0.17 DOS";
// Only a title bar that can be grabbed keeps the stored place; this much of it must show.
constexpr int kTitleBarPixels = 20;

}  // namespace

// launcher_ is handed this window before it has any controls, so it must not call back until
// BuildControls() has run. KeepFixedSize() comes before SetWindowPosition(), which measures the
// title bar with width().
MainWindow::MainWindow(host::Host& host, host::MessageBoxPresenter& boxes)
    : PeriodWindow(Qt::Window),
      host_(host),
      boxes_(boxes),
      launcher_(host, *this, *this),
      closeRequests_(new CloseRequests(this)) {
    setObjectName("Cartivo");
    setWindowTitle(kCaption);
    KeepFixedSize(*this, QSize(Pixels(6255), Pixels(3705)));
    PaintBackground(*this, kWindowColour);
    setFont(ArialFont());
    BuildControls();
    BindHandlers();
    SetTabOrder();
    // Comes after BuildControls(), since its constructor puts the event filter only on the
    // children it finds at that moment.
    new ImageDrop(*this, host_);  // owned by the window
    WatchTaskFailures();
    SetWindowPosition(kDesignPlace.top, kDesignPlace.left);
}

MainWindow::~MainWindow() {
    // The callback given to the host holds this window's pointer, so an empty one replaces it
    // before the window is gone.
    host_.NotifyTaskFailures({});
}

// Rectangles are left, top, width and height in twips, measured from the parent's corner. Combo1
// belongs to the window, so its top of 1440 lies 240 below the 1200 of Frame3, the same depth at
// which the controls inside a frame are put.
void MainWindow::BuildControls() {
    banner_ = Place<QLabel>(this, "Picture1", {-15, 0, 6285, 1110});
    banner_->setPixmap(PixmapOf(kBannerImage));
    // The period's sunken picture edge: two-tone, as the text boxes'.
    banner_->setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    // A label takes no focus by default, and SetTabOrder() counts the banner in.
    banner_->setFocusPolicy(Qt::TabFocus);
    // WinPanel draws an edge two pixels wide on each side, so four more in width and height leave
    // the picture whole. This size replaces the one from the rectangle above.
    banner_->setFixedSize(banner_->pixmap().size() + QSize(4, 4));

    MakeFrame(this, "Frame3", "Language", {0, 1200, 2295, 615});
    framesGroup_ = MakeFrame(this, "Frame4", "Frames : ", {0, 1800, 2295, 615});
    framesBar_ = Place<FrameScrollBar>(framesGroup_, "Frame", {105, 240, 2055, 255});
    // The range comes before the value, since setValue() clamps to the range in force.
    framesBar_->setRange(launch::kMinimumFrames, launch::kMaximumFrames);
    framesBar_->setValue(2);
    framesBar_->setSingleStep(1);
    // Qt's default page step is 10; with 1, a click beside the slider moves by a single frame, as
    // an arrow does.
    framesBar_->setPageStep(1);
    TakeWheelOnlyWithFocus(*framesBar_);

    auto* z80Group = MakeFrame(this, "Frame2", "Z80 Emulation", {0, 2400, 2295, 615});
    // CheckBoxFor() finds the check boxes by object name, so a name changed here must change in
    // launch::CheckOptionOf() too.
    z80OnCheck_ = MakeCheck(z80Group, "Check4", {240, 240, 255, 255});
    MakeLabel(z80Group, "Label4", "Z80 on", {480, 240, 615, 255}, Qt::AlignHCenter,
              LabelBackground::WindowColour);
    fakeZ80Check_ = MakeCheck(z80Group, "Check3", {1200, 240, 255, 255});
    MakeLabel(z80Group, "Label3", "Fake Z80", {1560, 240, 735, 255}, Qt::AlignLeft,
              LabelBackground::Transparent);

    auto* soundGroup = MakeFrame(this, "Frame7", "Sound setup", {0, 3000, 2295, 615});
    noSoundCheck_ = MakeCheck(soundGroup, "Check2", {240, 240, 255, 255});
    MakeLabel(soundGroup, "Label2", "No sound", {480, 240, 855, 255}, Qt::AlignHCenter,
              LabelBackground::WindowColour);

    auto* cartridgeGroup = MakeFrame(this, "Frame1", "Cartridge Slot :", {2400, 1200, 3855, 615});
    imagePathText_ = Place<TextBox>(cartridgeGroup, "Text1", {120, 240, 3255, 315});
    cartridgeSelectorButton_ = MakeButton(cartridgeGroup, "Command4", "...", {3480, 240, 255, 255});
    // The button shows only dots, so a screen reader needs a name to say.
    cartridgeSelectorButton_->setAccessibleName(GameFileSelectorDesign().pickerName);

    auto* zipGroup = MakeFrame(this, "Frame6", "ZIP Support", {2400, 1800, 1335, 615});
    zipSupportCheck_ = MakeCheck(zipGroup, "Check1", {120, 240, 255, 255});
    MakeLabel(zipGroup, "Label1", "Enable", {480, 240, 735, 255}, Qt::AlignLeft,
              LabelBackground::WindowColour);

    auto* joypadGroup = MakeFrame(this, "Frame8", "Joypad", {3840, 1800, 2415, 615});
    joypadCheck_ = MakeCheck(joypadGroup, "Check5", {120, 240, 255, 255});
    MakeLabel(joypadGroup, "Label5", "Enable", {480, 240, 735, 255}, Qt::AlignLeft,
              LabelBackground::Transparent);

    MakeFrame(this, "Frame5", "Genem location and selector", {2400, 2400, 3855, 615});

    // These lie over their frames as controls of the window itself, drawn above them.
    languageCombo_ = Place<QComboBox>(this, "Combo1", {90, 1440, 2055, 330});
    languageText_ = new TextBox(languageCombo_);
    // The period's combo box keeps exactly what was typed: no completion, no insertion. A
    // text box that has a completer keeps the combo box from building one on the list, which
    // would be thrown away at once; this one has no list, and the text box deletes it as it
    // lets it go.
    languageText_->setCompleter(new QCompleter(languageText_));
    languageCombo_->setLineEdit(languageText_);
    languageCombo_->setCompleter(nullptr);
    languageCombo_->setInsertPolicy(QComboBox::NoInsert);
    languageCombo_->addItems(
        {"1 - USA text in game", "2 - Japanese text in game", "3 - European text in game"});
    // addItems() on an empty combo box selects the first entry and shows it. This replaces the
    // shown text only; the index stays 0.
    languageCombo_->setEditText("Combo1");
    TakeWheelOnlyWithFocus(*languageCombo_);
    emulatorPathText_ = Place<TextBox>(this, "Text4", {2490, 2640, 3255, 315});
    emulatorPathText_->Show("c:\\sega\\genem\\genem.exe");
    emulatorSelectorButton_ = MakeButton(this, "Command3", "...", {5850, 2640, 255, 255});
    emulatorSelectorButton_->setAccessibleName(ExeFileSelectorDesign().pickerName);
    emulatorSelectorButton_->setFont(PeriodFont("MS Sans Serif", 8.25));
    // The casts give the list one element type, which the loop needs to deduce it.
    for (QWidget* over :
         {static_cast<QWidget*>(languageCombo_), static_cast<QWidget*>(emulatorPathText_),
          static_cast<QWidget*>(emulatorSelectorButton_)}) {
        over->raise();
    }

    // The line from 2400 to 6240 twips covers both end points, so one pixel more than 3840.
    auto* divider =
        Place<QFrame>(this, "Line1", {2400, 3120, 3840 + kTwipsPerPixel, kTwipsPerPixel});
    PaintBackground(*divider, kLineColour);

    keysButton_ = MakeButton(this, "Command1", "Genem keys", {2400, 3240, 1215, 405});
    runButton_ = MakeButton(this, "Run", "Run", {3720, 3240, 975, 405});
    runButton_->setFont(ArialFont(8.25, true));
    quitButton_ = MakeButton(this, "Quit", "Quit", {4800, 3240, 975, 405});
    aboutButton_ = MakeButton(this, "Command2", "?", {5880, 3240, 330, 405});
    aboutButton_->setFont(ArialFont(8.25, true));
}

// Runs after BuildControls(), so the starting values set there call no handler. The title
// therefore stays "Frames : " until the bar moves, and setting the bar to the 2 it already has
// emits nothing.
void MainWindow::BindHandlers() {
    connect(framesBar_, &QScrollBar::valueChanged, this, &MainWindow::ShowFrameCaption);
    // Keeps the title in step while the slider is dragged, which valueChanged does by itself only
    // with tracking on.
    connect(framesBar_, &QScrollBar::sliderMoved, this, &MainWindow::ShowFrameCaption);
    // textChanged, unlike textEdited, also comes when the program sets the text, so dropped,
    // handed-over and selected images follow the ZIP rule too.
    connect(imagePathText_, &QLineEdit::textChanged, this, &MainWindow::ApplyZipRule);
    // An entry chosen from the list is put in whole, so it too is shown from its start.
    connect(languageCombo_, &QComboBox::currentIndexChanged, languageText_,
            &TextBox::ShowFromStart);
    // The user's clicks only: a box set by the program leaves its partner alone.
    connect(z80OnCheck_, &QCheckBox::clicked, this, [this] { fakeZ80Check_->setChecked(false); });
    // clicked is not emitted by setChecked(), so the two handlers do not set each other off. It
    // does come for unticking as well, so both boxes can end up clear, but a click never leaves
    // both ticked.
    connect(fakeZ80Check_, &QCheckBox::clicked, this, [this] { z80OnCheck_->setChecked(false); });
    connect(keysButton_, &QPushButton::clicked, this, [this] { ShowKeysHelp(); });
    connect(aboutButton_, &QPushButton::clicked, this, &MainWindow::ShowAboutBox);
    connect(emulatorSelectorButton_, &QPushButton::clicked, this,
            [this] { Guarded("Find out the Emulator...", [this] { ShowEmulatorSelector(); }); });
    connect(cartridgeSelectorButton_, &QPushButton::clicked, this, [this] {
        Guarded("Select a Sega Megadrive/Genesis Cartridge Image...",
                [this] { ShowCartridgeSelector(); });
    });
    connect(runButton_, &QPushButton::clicked, this,
            [this] { Guarded("Run", [this] { launcher_.Run(); }); });
    connect(quitButton_, &QPushButton::clicked, this, &MainWindow::Quit);
}

void MainWindow::SetTabOrder() {
    // The order is a list of its own and does not follow the layout or the order in which the
    // controls were made. A new control that takes focus needs a place in it.
    const QList<QWidget*> order = {runButton_,        quitButton_,
                                   keysButton_,       languageCombo_,
                                   emulatorPathText_, emulatorSelectorButton_,
                                   aboutButton_,      framesBar_,
                                   imagePathText_,    cartridgeSelectorButton_,
                                   banner_,           noSoundCheck_,
                                   z80OnCheck_,       zipSupportCheck_,
                                   fakeZ80Check_,     joypadCheck_};
    // Each call puts the second control right after the first, so the pairs must run from front to
    // back: 16 controls make 15 pairs, and i + 1 stops the loop before it reads past the last.
    for (qsizetype i = 0; i + 1 < order.size(); ++i)
        setTabOrder(order[i], order[i + 1]);
    // The window is not shown yet; Qt keeps the choice and gives Run the focus once the window
    // becomes active.
    runButton_->setFocus();
}

void MainWindow::WatchTaskFailures() {
    taskFailuresWaiting_ = new QTimer(this);
    taskFailuresWaiting_->setSingleShot(true);
    taskFailuresWaiting_->setInterval(kTaskFailureRetryMilliseconds);
    connect(taskFailuresWaiting_, &QTimer::timeout, this, &MainWindow::ShowTaskFailures);
    // Queued, so the boxes open from the event loop in the window's own thread, whichever thread
    // the host calls from, and the host's call does not wait for the user.
    host_.NotifyTaskFailures([this] {
        QMetaObject::invokeMethod(this, &MainWindow::ShowTaskFailures, Qt::QueuedConnection);
    });
    // What failed before the window was there.
    QMetaObject::invokeMethod(this, &MainWindow::ShowTaskFailures, Qt::QueuedConnection);
}

void MainWindow::ShowTaskFailures() {
    // One box at a time: a failure that comes while one of ours is up is taken once it closes,
    // and one that finds another box or modal window up waits for it to close.
    if (reportingTaskFailures_ || Ending())
        return;
    if (QApplication::activeModalWidget()) {
        // The timer fires once, and each firing comes back here, so it is started again for as
        // long as a modal window stays up.
        taskFailuresWaiting_->start();
        return;
    }
    // MessageBox() runs an event loop of its own, so a queued call can enter this method again
    // while a box is up. The flag makes that call return at once, and the loop below picks up its
    // failure.
    reportingTaskFailures_ = true;
    // Takes a batch, shows it, then asks again, since more may have failed in the meantime. It
    // stops at an empty batch or once the program is ending.
    for (std::vector<std::string> texts = host_.TakeTaskFailures(); !texts.empty() && !Ending();
         texts = host_.TakeTaskFailures()) {
        for (const std::string& text : texts)
            MessageBox(text, host::box::StopIcon, "DOSBox");
    }
    reportingTaskFailures_ = false;
}

// loaded stays false when LoadSettings() throws a HostError, because Guarded() shows it and
// returns. The caller must then not show the window. Ending() is asked as well, since loading can
// succeed and the program still be on its way out.
bool MainWindow::Load() {
    bool loaded = false;
    Guarded("Cartivo.ini", [&] { loaded = launcher_.LoadSettings(); });
    return loaded && !Ending();
}

int MainWindow::MessageBox(const std::string& text, int style, const std::string& title) {
    return boxes_.Show(text, style, title);
}

// Each window is allowed to close before closeAllWindows() sends the close events, so that none of
// them turns into a new request to quit. The selectors and the about box are made on first use and
// may still be null.
void MainWindow::EndProgram() {
    AllowClose();
    for (FileSelector* selector : {gameSelector_.get(), exeSelector_.get()}) {
        if (selector)
            selector->AllowClose();
    }
    if (about_)
        about_->AllowClose();
    QApplication::closeAllWindows();
    // Ends the exec() in RunTheWindow(). Before exec() has started it has no such effect, so an
    // end during loading has to be told by Load().
    QCoreApplication::quit();
    emit ended();
}

// When launcher_.Quit() throws a HostError, the box tells the user and nothing here goes on to
// close the window.
void MainWindow::Quit() {
    Guarded("Quit", [this] { launcher_.Quit(); });
}

// Closing the window takes the same way as the Quit button, through the launcher, rather than
// ending the program directly.
void MainWindow::OnCloseAsked() {
    // One that comes while a box is up waits for the box: the handler that showed it runs to
    // its end.
    if (QApplication::activeModalWidget()) {
        closeRequests_->Ask(*this);
    } else {
        Quit();
    }
}

// Catches HostError alone. Anything else, such as the logic_error of CheckBoxFor(), goes on to the
// caller. The title tells the user which action failed.
void MainWindow::Guarded(const char* title, const std::function<void()>& handler) {
    try {
        handler();
    } catch (const host::HostError& error) {
        MessageBox(error.what(), host::box::StopIcon, title);
    }
}

// Uses the value it is given, not the bar's, as the two can differ during a drag.
void MainWindow::ShowFrameCaption(int value) {
    framesGroup_->setTitle(QString::fromStdString("Frames :" + host::NumberToText(value)));
}

// Works both ways: a path that is not a ZIP clears the box. A tick the user sets by hand lasts
// until the path's text changes.
void MainWindow::ApplyZipRule(const QString& imagePath) {
    zipSupportCheck_->setChecked(launch::EndsInZip(imagePath.toStdString()));
}

void MainWindow::ShowKeysHelp() {
    MessageBox(KeysHelpText(), kKeysHelpStyle, "Keys");
}

// Stored in Cartivo.ini as the box shows it, in UTF-8: the host finds a native name that is not
// UTF-8 by that reading.
std::string MainWindow::EmulatorPath() const {
    return emulatorPathText_->text().toStdString();
}
void MainWindow::SetEmulatorPath(const std::string& path) {
    emulatorPathText_->ShowLauncherText(path);
}
// Given to the emulator as it stands, so a native name keeps its bytes.
std::string MainWindow::ImagePath() const {
    return imagePathText_->LauncherText();
}
// A new text emits textChanged, so this also sets the ZIP box. A caller that wants its own ZIP
// tick must set it after the path.
void MainWindow::SetImagePath(const std::string& path) {
    imagePathText_->ShowLauncherText(path);
}
std::string MainWindow::Language() const {
    return languageCombo_->currentText().toStdString();
}
// The text need not be one of the entries. Setting it leaves the index alone, so the
// currentIndexChanged handler does not run and the start has to be shown here.
void MainWindow::SetLanguage(const std::string& language) {
    languageCombo_->setEditText(QString::fromStdString(language));
    languageText_->ShowFromStart();
}
int MainWindow::Frames() const {
    return framesBar_->value();
}
// The bar clamps to kMinimumFrames and kMaximumFrames, so Frames() may give back another number
// than was set.
void MainWindow::SetFrames(int frames) {
    framesBar_->setValue(frames);
}

// Throws logic_error when BuildControls() made no box of that name, which is a mismatch in the
// program and not something the host refused.
QCheckBox* MainWindow::CheckBoxFor(launch::CheckBox box) const {
    const char* name = launch::CheckOptionOf(box).control;
    auto* check = findChild<QCheckBox*>(name);
    if (!check)
        throw std::logic_error(std::string("the window has no check box ") + name);
    return check;
}

bool MainWindow::Check(launch::CheckBox box) const {
    return CheckBoxFor(box)->isChecked();
}
void MainWindow::SetCheck(launch::CheckBox box, bool ticked) {
    CheckBoxFor(box)->setChecked(ticked);
}

// Gives back the exact twips that were set for as long as the window has not moved, since a trip
// through whole pixels could change them at each save. A move in either direction makes both
// getters compute from the pixels.
float MainWindow::WindowTop() const {
    return pos() == placedAt_ ? placeTwips_.top : static_cast<float>(pos().y() * kTwipsPerPixel);
}

float MainWindow::WindowLeft() const {
    return pos() == placedAt_ ? placeTwips_.left : static_cast<float>(pos().x() * kTwipsPerPixel);
}

// Takes a stored place only if one screen by itself shows at least 40 by 10 pixels of the title
// bar; otherwise the design place is used. On a screen that starts at 0, a top of -8 pixels leaves
// 12 of the 20 rows and is kept, while -12 leaves 8 and is not.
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
        top = kDesignPlace.top;
        left = kDesignPlace.left;
        place = QPoint(Pixels(left), Pixels(top));
    }
    placeTwips_ = {top, left};
    move(place);
    // Read back from the window rather than copied from place, as WindowTop() and WindowLeft()
    // compare it with pos().
    placedAt_ = pos();
}

// The selector is made at the first click and kept for later ones. If making it throws, the
// pointer stays null and the next click tries again. The chosen path arrives later through the
// callback.
void MainWindow::ShowEmulatorSelector() {
    if (!exeSelector_) {
        exeSelector_ = std::make_unique<FileSelector>(
            host_, ExeFileSelectorDesign(),
            [this](const std::string& path) { SetEmulatorPath(path); });
    }
    exeSelector_->ShowWithoutWaiting();
}

// The path in the slot can change twice: once below as the selector opens, and again through the
// callback when a file is chosen. Closing the selector without a choice does not bring the earlier
// path back.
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

// Qt keeps override cursors on a stack, so each call with true needs one with false, or the wait
// cursor stays.
void MainWindow::SetBusy(bool busy) {
    if (busy) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        QApplication::restoreOverrideCursor();
    }
}

}  // namespace cartivo::ui
