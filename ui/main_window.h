// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPoint>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "host/host.h"
#include "launch/launcher.h"
#include "launch/launcher_controls.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;

namespace cartivo::ui {

class AboutBox;
class FileSelector;
class FrameScrollBar;
class TextBox;

// The main window "Cartivo": its controls hold every option while the launcher runs.
class MainWindow final : public QWidget, public launch::LauncherControls {
    Q_OBJECT

public:
    explicit MainWindow(host::Host& host);
    ~MainWindow() override;

    // The load handler: reads the settings before the window is first shown. False when the
    // user declined to create them and the program ended.
    bool Load();
    // Lets every window close and the event loop end; the host's end of the program.
    void EndProgram();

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
    int Check(launch::CheckBox box) const override;
    void SetCheck(launch::CheckBox box, int value) override;
    float WindowTop() const override;
    float WindowLeft() const override;
    void SetWindowPosition(float top, float left) override;
    void ShowEmulatorSelector() override;
    void SetBusy(bool busy) override;

    void ShowKeysHelp();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildControls();
    // Shows, from time to time, the boxes of programs that the host saw fail.
    void WatchTaskFailures();
    void BindHandlers();
    void SetTabOrder();
    QCheckBox* CheckBoxFor(launch::CheckBox box) const;

    void ShowFrameCaption(int value);
    void ApplyZipRule(const QString& imagePath);
    // Runs a handler; a host failure that escapes it is shown instead of ending the program.
    void Guarded(const char* title, const std::function<void()>& handler);

    host::Host& host_;
    launch::Launcher launcher_;
    // Windows of their own, not Qt children, so that none stays above this one; they end with it.
    std::unique_ptr<FileSelector> gameSelector_;
    std::unique_ptr<FileSelector> exeSelector_;
    std::unique_ptr<AboutBox> about_;

    float topTwips_ = 1890.0f;
    float leftTwips_ = 1245.0f;
    QPoint placedAt_;
    bool ending_ = false;
    bool reportingTaskFailures_ = false;
    static constexpr int kTaskFailurePollMilliseconds = 250;

    // The controls keep the names the layout fixes, which say little; each note says what the
    // control holds.
    QLabel* picture1_ = nullptr;       // Picture1: the banner
    QGroupBox* frame1_ = nullptr;      // Frame1: "Cartridge Slot :", holds Text1 and Command4
    QGroupBox* frame2_ = nullptr;      // Frame2: "Z80 Emulation", holds Check4 and Check3
    QGroupBox* frame3_ = nullptr;      // Frame3: "Language", under Combo1
    QGroupBox* frame4_ = nullptr;      // Frame4: its caption shows the frame setting; holds Frame
    QGroupBox* frame5_ = nullptr;      // Frame5: "Genem location and selector", under Text4
    QGroupBox* frame6_ = nullptr;      // Frame6: "ZIP Support", holds Check1
    QGroupBox* frame7_ = nullptr;      // Frame7: "Sound setup", holds Check2
    QGroupBox* frame8_ = nullptr;      // Frame8: "Joypad", holds Check5
    QComboBox* combo1_ = nullptr;      // Combo1: the game's text language, the Language setting
    FrameScrollBar* frame_ = nullptr;  // Frame: the frame setting, 1 to 256, the Frames setting
    QCheckBox* check1_ = nullptr;      // Check1: "Enable" ZIP support, the ZipSupport setting
    QCheckBox* check2_ = nullptr;      // Check2: "No sound", the NoSound setting
    QCheckBox* check3_ = nullptr;      // Check3: "Fake Z80", the FakeZ80 setting
    QCheckBox* check4_ = nullptr;      // Check4: "Z80 on", the Z80On setting
    QCheckBox* check5_ = nullptr;      // Check5: "Enable" joypad, the Joypad setting
    TextBox* languageBox_ = nullptr;   // Combo1's text box
    TextBox* text1_ = nullptr;         // Text1: the cartridge image path, never stored
    TextBox* text4_ = nullptr;         // Text4: the emulator's path, the EmulatorPath setting
    QPushButton* command1_ = nullptr;  // Command1: "Genem keys", the emulator's keys box
    QPushButton* command2_ = nullptr;  // Command2: "?", the About box
    QPushButton* command3_ = nullptr;  // Command3: "..." beside Text4, the emulator selector
    QPushButton* command4_ = nullptr;  // Command4: "..." beside Text1, the cartridge selector
    QPushButton* run_ = nullptr;       // Run: unpacks if need be and starts the emulator
    QPushButton* quit_ = nullptr;      // Quit: clears the unpack folder, saves, ends; the only exit
    QFrame* line1_ = nullptr;          // Line1: divides the options from the buttons
};

}  // namespace cartivo::ui
