// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/file_selector.h"

#include <QLineEdit>
#include <QPushButton>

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
    static const FileSelectorDesign design{"GameFileSelector",
                                           "Select a Sega Megadrive/Genesis Cartridge Image...",
                                           QPoint(1290, 2100),
                                           "*.md;*.smd;*.bin;*.zip;*.mgd",
                                           "Ok",
                                           255,
                                           2865,
                                           -15,
                                           true,
                                           true,
                                           kWindowColour,
                                           kDirectoryListColour};
    return design;
}

const FileSelectorDesign& ExeFileSelectorDesign() {
    static const FileSelectorDesign design{"EXE_FileSelector",
                                           "Find out the Emulator...",
                                           QPoint(1335, 2790),
                                           "*.exe",
                                           "Select",
                                           240,
                                           2880,
                                           0,
                                           false,
                                           false,
                                           std::nullopt,
                                           std::nullopt};
    return design;
}

FileSelector::FileSelector(host::Host& host, const FileSelectorDesign& design,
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

    // Frames first, so that the lists and buttons are drawn over them.
    MakeFrame(this, "Frame1", "Drive", {0, 0, 2295, 735});
    MakeFrame(this, "Frame2", "Directory", {design.directoryFrameLeft, 720, 2295, 2535});
    MakeFrame(this, "Frame3", "File selected", {2400, 2040, 4935, 735});
    MakeFrame(this, "Frame4", "Files", {2400, 0, 4935, 2055});

    drive1_ = Place<DriveList>(this, "drive1", {120, 240, 2055, 330}, host_);
    dir1_ = Place<DirectoryList>(this, "Dir1", {120, 960, 2055, 2190}, host_);
    file1_ = Place<FileList>(this, "File1", {2520, design.fileListTop, 4695, 1740}, host_,
                             design.pattern);
    text1_ = Place<TextBox>(this, "text1", {2520, 2280, 4695, 375});
    command1_ =
        MakeButton(this, "COmmand1", design.acceptCaption, {2400, design.acceptTop, 975, 375});
    command2_ = MakeButton(this, "Command2", "Cancel", {6360, 2880, 975, 375});

    const QFont listFont = ArialFont(8.25, design.boldLists);
    for (QWidget* list : {static_cast<QWidget*>(drive1_), static_cast<QWidget*>(dir1_),
                          static_cast<QWidget*>(file1_), static_cast<QWidget*>(text1_)}) {
        list->setFont(listFont);
    }
    Colour(*drive1_, design.listBackground);
    Colour(*file1_, design.listBackground);
    Colour(*text1_, design.listBackground);
    Colour(*dir1_, design.directoryBackground, true);

    setTabOrder(drive1_, dir1_);
    setTabOrder(dir1_, file1_);
    setTabOrder(file1_, text1_);
    setTabOrder(text1_, command1_);
    setTabOrder(command1_, command2_);

    // The lists start where the launcher stands when the selector is first shown.
    const std::string current = host_.CurrentDirectory();
    drive1_->SetDrive(current);
    dir1_->SetPath(current);
    file1_->SetPath(current);

    connect(drive1_, &DriveList::driveChanged, this, &FileSelector::DriveChanged);
    connect(dir1_, &DirectoryList::pathChanged, this, [this] {
        try {
            file1_->SetPath(dir1_->Path());
        } catch (const host::HostError&) {
            // A folder removed since Dir1 read it leaves File1 where it was, with no message.
        }
    });
    connect(file1_, &FileList::pathChanged, this, [this] {
        try {
            dir1_->SetPath(file1_->Path());
        } catch (const host::HostError&) {
            // Likewise Dir1 stays where it was; the next change brings the lists together.
        }
    });
    connect(file1_, &FileList::fileClicked, this, &FileSelector::PickClickedFile);
    connect(file1_, &FileList::fileDoubleClicked, this, [this] {
        PickClickedFile();
        deliver_(SelectedText());
        hide();
    });
    connect(command1_, &QPushButton::clicked, this, &FileSelector::Accept);
    connect(command2_, &QPushButton::clicked, this, &QWidget::hide);
}

void FileSelector::DriveChanged() {
    try {
        dir1_->SetPath(drive1_->Drive());
    } catch (const host::HostError& error) {
        // A drive that is not ready falls back to C:, which runs this handler again, nested.
        if (error.number() == host::HostErrorNumber::DeviceUnavailable)
            drive1_->SetDrive("c:");
    }
}

void FileSelector::PickClickedFile() {
    const std::string name = file1_->FileName();
    if (name.empty())
        return;
    text1_->Show(QString::fromStdString(host::JoinDosPath(dir1_->Path(), name)));
}

void FileSelector::Accept() {
    const std::string chosen = SelectedText();
    if (design_.deliversEmptyText || !chosen.empty())
        deliver_(chosen);
    hide();
}

std::string FileSelector::SelectedText() const {
    return text1_->text().toStdString();
}

void FileSelector::OnFirstShowing() {
    drive1_->setFocus();
}

}  // namespace cartivo::ui
