#pragma once

#include <QPoint>
#include <QWidget>
#include <functional>
#include <string>

#include "host/host.h"
#include "launch/launcher.h"
#include "launch/launcher_controls.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;

namespace cartivo::ui {

class AboutBox;
class FileSelector;

// The main window "Cartivo": its controls hold every option while the launcher runs.
class MainWindow final : public QWidget, public launch::LauncherControls {
    Q_OBJECT

public:
    explicit MainWindow(host::Host& host);

    // The load handler: reads the settings before the window is first shown. False when the
    // user declined to create them and the program ended.
    bool Load();
    // Lets every window close and the event loop end; the host's end of the program.
    void EndProgram();

    const std::string& path() const { return launcher_.path(); }
    bool FileExist(const std::string& fichier) const { return launcher_.FileExist(fichier); }
    launch::Launcher& launcher() { return launcher_; }

    // The secondary windows, made at their first showing; null before it.
    FileSelector* gameFileSelector() const { return gameSelector_; }
    FileSelector* exeFileSelector() const { return exeSelector_; }
    AboutBox* aboutBox() const { return about_; }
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
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildControls();
    void BindHandlers();
    void SetTabOrder();
    QCheckBox* CheckBoxFor(launch::CheckBox box) const;

    void ShowFrameCaption(int value);
    void ApplyZipRule(const QString& imagePath);
    // Runs a handler; a host failure that escapes it is shown instead of ending the program.
    void Guarded(const char* title, const std::function<void()>& handler);

    host::Host& host_;
    launch::Launcher launcher_;
    FileSelector* gameSelector_ = nullptr;  // owned by this window, as Qt children
    FileSelector* exeSelector_ = nullptr;
    AboutBox* about_ = nullptr;

    float topTwips_ = 1890.0f;
    float leftTwips_ = 1245.0f;
    QPoint placedAt_;
    bool ending_ = false;

    QLabel* picture1_ = nullptr;
    QGroupBox* frame1_ = nullptr;
    QGroupBox* frame2_ = nullptr;
    QGroupBox* frame3_ = nullptr;
    QGroupBox* frame4_ = nullptr;
    QGroupBox* frame5_ = nullptr;
    QGroupBox* frame6_ = nullptr;
    QGroupBox* frame7_ = nullptr;
    QGroupBox* frame8_ = nullptr;
    QComboBox* combo1_ = nullptr;
    QScrollBar* frame_ = nullptr;
    QCheckBox* check1_ = nullptr;
    QCheckBox* check2_ = nullptr;
    QCheckBox* check3_ = nullptr;
    QCheckBox* check4_ = nullptr;
    QCheckBox* check5_ = nullptr;
    QLineEdit* text1_ = nullptr;
    QLineEdit* text4_ = nullptr;
    QPushButton* command1_ = nullptr;
    QPushButton* command2_ = nullptr;
    QPushButton* command3_ = nullptr;
    QPushButton* command4_ = nullptr;
    QPushButton* run_ = nullptr;
    QPushButton* quit_ = nullptr;
    QFrame* line1_ = nullptr;
};

}  // namespace cartivo::ui
