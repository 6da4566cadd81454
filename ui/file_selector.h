// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QPoint>
#include <functional>
#include <optional>
#include <string>

#include "host/file_system.h"
#include "ui/secondary_window.h"

class QPushButton;

namespace cartivo::host {
class HostError;
}

namespace cartivo::ui {

class DriveList;
class DirectoryList;
class FileList;
class TextBox;

// What tells the cartridge selector and the emulator selector apart.
struct FileSelectorDesign {
    const char* objectName;
    const char* caption;
    const char* pickerName;  // what a screen reader says for the button that shows it
    QPoint screenTwips;      // left, top
    const char* pattern;
    const char* acceptCaption;
    int fileListTop;  // twips
    int acceptTop;    // twips
    int directoryFrameLeft;
    bool deliversEmptyText;
    bool boldLists;
    std::optional<QColor> listBackground;       // drive list, file list and text box
    std::optional<QColor> directoryBackground;  // directory list, with black text
};

const FileSelectorDesign& GameFileSelectorDesign();
const FileSelectorDesign& ExeFileSelectorDesign();

// A modeless tool window for picking a file by drive, directory and file. It is hidden, never
// closed, so it keeps its lists and its text between showings; each showing reads the drives,
// the directory and its files again, as they are by then.
class FileSelector final : public SecondaryWindow {
    Q_OBJECT

public:
    // deliver receives the chosen path for the main window's text box.
    FileSelector(host::FileSystem& host, const FileSelectorDesign& design,
                 std::function<void(const std::string&)> deliver);

    std::string SelectedText() const;

protected:
    void OnFirstShowing() override;
    void showEvent(QShowEvent* event) override;

private:
    void BuildControls();
    void SetTabOrder();
    // The lists start where the launcher stands when the selector is first shown, each set by
    // itself before the handlers that make them follow one another are bound.
    void StartWhereTheLauncherStands();
    void BindHandlers();
    void DriveChanged();
    // Drive C: in place of a drive that the host says is not ready; other errors are dropped.
    void FallBackToDriveC(const host::HostError& error);
    void ReadListsAgain();
    void PickClickedFile();
    void Accept();

    host::FileSystem& host_;
    const FileSelectorDesign& design_;
    std::function<void(const std::string&)> deliver_;
    // The four frames need no member: nothing refers to them once they are made.
    DriveList* driveList_ = nullptr;  // C: when the drive chosen is not ready
    DirectoryList* directoryList_ = nullptr;
    FileList* fileList_ = nullptr;  // the files that match the pattern
    TextBox* pathText_ = nullptr;   // the chosen path, kept between showings
    QPushButton* acceptButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
};

}  // namespace cartivo::ui
