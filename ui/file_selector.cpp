// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/file_selector.h"

#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

#include "host/dos_path.h"
#include "host/host_error.h"
#include "ui/command_button.h"
#include "ui/directory_list.h"
#include "ui/drive_list.h"
#include "ui/file_list.h"
#include "ui/fixed_size.h"
#include "ui/period_look.h"
#include "ui/text_box.h"
#include "ui/twips.h"
#include "ui/widget_factory.h"

namespace cartivo::ui {

namespace {

// A list or text box takes its background from the base colour; its scroll bars and buttons
// keep the period's grey.
void Colour(QWidget& widget, const std::optional<QColor>& background, bool blackText = false) {
    if (!background)
        return;
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Base, *background);
    if (blackText)
        palette.setColor(QPalette::Text, kDirectoryTextColour);
    widget.setPalette(palette);
}

}  // namespace

const FileSelectorDesign& GameFileSelectorDesign() {
    static const FileSelectorDesign design{
        .objectName = "GameFileSelector",
        .caption = "Select a Sega Megadrive/Genesis Cartridge Image...",
        .pickerName = "Pick the cartridge image",
        .screenTwips = QPoint(1290, 2100),
        .pattern = "*.md;*.smd;*.bin;*.zip;*.mgd",
        .acceptCaption = "Ok",
        .fileListTop = 255,
        .acceptTop = 2865,
        .directoryFrameLeft = -15,
        .deliversEmptyText = true,
        .boldLists = true,
        .listBackground = kWindowColour,
        .directoryBackground = kDirectoryListColour,
    };
    return design;
}

const FileSelectorDesign& ExeFileSelectorDesign() {
    static const FileSelectorDesign design{
        .objectName = "EXE_FileSelector",
        .caption = "Find out the Emulator...",
        .pickerName = "Pick the emulator",
        .screenTwips = QPoint(1335, 2790),
        .pattern = "*.exe",
        .acceptCaption = "Select",
        .fileListTop = 240,
        .acceptTop = 2880,
        .directoryFrameLeft = 0,
        .deliversEmptyText = false,
        .boldLists = false,
        .listBackground = std::nullopt,
        .directoryBackground = std::nullopt,
    };
    return design;
}

FileSelector::FileSelector(host::FileSystem& host, const FileSelectorDesign& design,
                           std::function<void(const std::string&)> deliver)
    : SecondaryWindow(Qt::Tool, design.screenTwips),
      host_(host),
      design_(design),
      deliver_(std::move(deliver)) {
    setObjectName(design.objectName);
    setWindowTitle(design.caption);
    setWindowIcon(PeriodIcon("selector"));
    KeepFixedSize(*this, QSize(Pixels(7395), Pixels(3300)));
    PaintBackground(*this, kWindowColour);
    setFont(ArialFont());

    BuildControls();
    SetTabOrder();
    StartWhereTheLauncherStands();
    BindHandlers();
}

void FileSelector::BuildControls() {
    // Frames first, so that the lists and buttons are drawn over them.
    MakeFrame(this, "Frame1", "Drive", {0, 0, 2295, 735});
    MakeFrame(this, "Frame2", "Directory", {design_.directoryFrameLeft, 720, 2295, 2535});
    MakeFrame(this, "Frame3", "File selected", {2400, 2040, 4935, 735});
    MakeFrame(this, "Frame4", "Files", {2400, 0, 4935, 2055});

    driveList_ = Place<DriveList>(this, "drive1", {120, 240, 2055, 330}, host_);
    directoryList_ = Place<DirectoryList>(this, "Dir1", {120, 960, 2055, 2190}, host_);
    fileList_ = Place<FileList>(this, "File1", {2520, design_.fileListTop, 4695, 1740}, host_,
                                design_.pattern);
    pathText_ = Place<TextBox>(this, "text1", {2520, 2280, 4695, 375});
    acceptButton_ =
        MakeButton(this, "COmmand1", design_.acceptCaption, {2400, design_.acceptTop, 975, 375});
    cancelButton_ = MakeButton(this, "Command2", "Cancel", {6360, 2880, 975, 375});

    const QFont listFont = ArialFont(8.25, design_.boldLists);
    for (QWidget* list : {static_cast<QWidget*>(driveList_), static_cast<QWidget*>(directoryList_),
                          static_cast<QWidget*>(fileList_), static_cast<QWidget*>(pathText_)}) {
        list->setFont(listFont);
    }
    Colour(*driveList_, design_.listBackground);
    Colour(*fileList_, design_.listBackground);
    Colour(*pathText_, design_.listBackground);
    Colour(*directoryList_, design_.directoryBackground, true);
}

void FileSelector::SetTabOrder() {
    setTabOrder(driveList_, directoryList_);
    setTabOrder(directoryList_, fileList_);
    setTabOrder(fileList_, pathText_);
    setTabOrder(pathText_, acceptButton_);
    setTabOrder(acceptButton_, cancelButton_);
}

void FileSelector::StartWhereTheLauncherStands() {
    const std::string current = host_.CurrentDirectory();
    driveList_->SetDrive(current);
    directoryList_->SetPath(current);
    fileList_->SetPath(current);
}

void FileSelector::BindHandlers() {
    connect(driveList_, &DriveList::driveChanged, this, &FileSelector::DriveChanged);
    connect(directoryList_, &DirectoryList::pathChanged, this, [this] {
        try {
            fileList_->SetPath(directoryList_->Path());
        } catch (const host::HostError&) {
            // A folder removed since the directory list read it leaves the file list where it
            // was, with no message.
        }
    });
    connect(fileList_, &FileList::pathChanged, this, [this] {
        try {
            directoryList_->SetPath(fileList_->Path());
        } catch (const host::HostError&) {
            // Likewise the directory list stays where it was; the next change brings the
            // lists together.
        }
    });
    connect(fileList_, &FileList::fileClicked, this, &FileSelector::PickClickedFile);
    connect(fileList_, &FileList::fileDoubleClicked, this, [this] {
        PickClickedFile();
        deliver_(SelectedText());
        hide();
    });
    connect(acceptButton_, &QPushButton::clicked, this, &FileSelector::Accept);
    connect(cancelButton_, &QPushButton::clicked, this, &QWidget::hide);
}

void FileSelector::DriveChanged() {
    try {
        directoryList_->SetPath(driveList_->Drive());
    } catch (const host::HostError& error) {
        FallBackToDriveC(error);
    }
}

void FileSelector::FallBackToDriveC(const host::HostError& error) {
    // Choosing C: runs the drive list's change handler again, nested.
    if (error.number() == host::HostErrorNumber::DeviceUnavailable)
        driveList_->SetDrive("c:");
}

void FileSelector::ReadListsAgain() {
    // Each list keeps its place where it still exists; where it moves, the others follow it
    // through their change handlers.
    driveList_->ReadDrives();
    try {
        directoryList_->ReadAgain();
    } catch (const host::HostError& error) {
        FallBackToDriveC(error);  // the drive itself went away, or is not ready now
    }
    try {
        fileList_->ReadAgain();
    } catch (const host::HostError&) {
        // The file list stays as it was, as when it cannot follow the directory list.
    }
}

void FileSelector::PickClickedFile() {
    const std::string name = fileList_->FileName();
    if (name.empty())
        return;
    pathText_->ShowLauncherText(host::JoinDosPath(directoryList_->Path(), name));
}

void FileSelector::Accept() {
    const std::string chosen = SelectedText();
    if (design_.deliversEmptyText || !chosen.empty())
        deliver_(chosen);
    hide();
}

std::string FileSelector::SelectedText() const {
    return pathText_->LauncherText();
}

void FileSelector::OnFirstShowing() {
    driveList_->setFocus();
}

void FileSelector::showEvent(QShowEvent* event) {
    SecondaryWindow::showEvent(event);
    // A window brought back from minimized is shown by the desktop; it was visible all along.
    if (!event->spontaneous())
        ReadListsAgain();
}

}  // namespace cartivo::ui
