// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPoint>
#include <functional>
#include <memory>
#include <string>

#include "host/desktop.h"
#include "host/host.h"
#include "launch/launcher.h"
#include "launch/launcher_controls.h"
#include "ui/period_window.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTimer;

namespace cartivo::ui {

class AboutBox;
class CloseRequests;
class FileSelector;
class FrameScrollBar;
class TextBox;

// The main window "Cartivo": its controls hold every option while the launcher runs, and it is
// the launcher's desktop: its boxes go to the presenter, which must outlive the window.
class MainWindow final : public PeriodWindow,
                         public launch::LauncherControls,
                         public host::Desktop {
    Q_OBJECT

public:
    MainWindow(host::Host& host, host::MessageBoxPresenter& boxes);
    ~MainWindow() override;

    // The load handler: reads the settings before the window is first shown. False when the
    // user declined to create them and the program ended.
    bool Load();
    int MessageBox(const std::string& text, int style, const std::string& title) override;
    // Lets every window close and the event loop end.
    void EndProgram() override;
    // The click handler of Quit, which a close of the window from the desktop runs too: it
    // ends the program, or goes back to the window when the user asks it to.
    void Quit();

    // The secondary windows, made at their first showing; null before it.
    FileSelector* gameFileSelector() const { return gameSelector_.get(); }
    FileSelector* exeFileSelector() const { return exeSelector_.get(); }
    AboutBox* aboutBox() const { return about_.get(); }
    void ShowCartridgeSelector();
    void ShowAboutBox();

    std::string EmulatorPath() const override;
    void SetEmulatorPath(const std::string& path) override;
    std::string ImagePath() const override;
    void SetImagePath(const std::string& path);
    std::string Language() const override;
    void SetLanguage(const std::string& language) override;
    int Frames() const override;
    void SetFrames(int frames) override;
    bool Check(launch::CheckBox box) const override;
    void SetCheck(launch::CheckBox box, bool ticked) override;
    float WindowTop() const override;
    float WindowLeft() const override;
    void SetWindowPosition(float top, float left) override;
    void ShowEmulatorSelector() override;
    void SetBusy(bool busy) override;

    void ShowKeysHelp();

signals:
    // The program's end has begun: EndProgram ran.
    void ended();

protected:
    // The desktop's close is Quit, and the window stays when Quit goes back to it.
    void OnCloseAsked() override;

private:
    void BuildControls();
    // Has the host say when a program it watches fails, on a thread of its own; the boxes are
    // shown on this one.
    void WatchTaskFailures();
    void ShowTaskFailures();
    void BindHandlers();
    void SetTabOrder();
    QCheckBox* CheckBoxFor(launch::CheckBox box) const;

    void ShowFrameCaption(int value);
    void ApplyZipRule(const QString& imagePath);
    // Runs a handler; a host failure that escapes it is shown instead of ending the program.
    void Guarded(const char* title, const std::function<void()>& handler);

    host::Host& host_;
    host::MessageBoxPresenter& boxes_;
    launch::Launcher launcher_;
    CloseRequests* closeRequests_;  // owned by the window
    // Windows of their own, not Qt children, so that none stays above this one; they end with it.
    std::unique_ptr<FileSelector> gameSelector_;
    std::unique_ptr<FileSelector> exeSelector_;
    std::unique_ptr<AboutBox> about_;

    // A window's top and left in twips, as the settings keep them.
    struct WindowPlace {
        float top;
        float left;
    };
    // Where the layout puts the window, and where a stored place that no screen shows goes.
    static constexpr WindowPlace kDesignPlace{1890.0f, 1245.0f};
    WindowPlace placeTwips_ = kDesignPlace;
    QPoint placedAt_;
    bool reportingTaskFailures_ = false;
    // Runs only while failures wait for another box or modal window to close.
    QTimer* taskFailuresWaiting_ = nullptr;
    static constexpr int kTaskFailureRetryMilliseconds = 250;

    // The group boxes and the line that nothing refers to once they are made need no member.
    QLabel* banner_ = nullptr;
    QGroupBox* framesGroup_ = nullptr;  // its caption shows the frame setting
    QComboBox* languageCombo_ = nullptr;
    TextBox* languageText_ = nullptr;  // the combo box's text box
    FrameScrollBar* framesBar_ = nullptr;
    QCheckBox* zipSupportCheck_ = nullptr;
    QCheckBox* noSoundCheck_ = nullptr;
    QCheckBox* fakeZ80Check_ = nullptr;
    QCheckBox* z80OnCheck_ = nullptr;
    QCheckBox* joypadCheck_ = nullptr;
    TextBox* imagePathText_ = nullptr;  // never stored
    TextBox* emulatorPathText_ = nullptr;
    QPushButton* keysButton_ = nullptr;
    QPushButton* aboutButton_ = nullptr;
    QPushButton* emulatorSelectorButton_ = nullptr;
    QPushButton* cartridgeSelectorButton_ = nullptr;
    QPushButton* runButton_ = nullptr;
    QPushButton* quitButton_ = nullptr;  // clears the unpack folder, saves and ends
};

}  // namespace cartivo::ui
