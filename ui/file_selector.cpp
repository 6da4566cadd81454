#include "ui/file_selector.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

#include "host/host_error.h"
#include "ui/directory_list.h"
#include "ui/drive_list.h"
#include "ui/file_list.h"
#include "ui/join_selected_path.h"
#include "ui/period_look.h"
#include "ui/twips.h"

namespace cartivo::ui {

namespace {

const QColor kLightList(192, 192, 255);
const QColor kDirectoryBlue(128, 128, 255);

void Colour(QWidget& widget, const std::optional<QColor>& background, bool blackText = false) {
    if (!background)
        return;
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Base, *background);
    palette.setColor(QPalette::Button, *background);
    palette.setColor(QPalette::Window, *background);
    if (blackText)
        palette.setColor(QPalette::Text, Qt::black);
    widget.setPalette(palette);
}

QGroupBox* MakeFrame(QWidget* parent, const char* name, const char* caption, QRect place) {
    auto* frame = new QGroupBox(caption, parent);
    frame->setObjectName(name);
    frame->setGeometry(place);
    PaintBackground(*frame, kWindowColour);
    return frame;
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
                                           kLightList,
                                           kDirectoryBlue};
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
                           std::function<void(const std::string&)> deliver, QWidget* owner)
    : SecondaryWindow(owner, Qt::Tool, design.screenTwips),
      host_(host),
      design_(design),
      deliver_(std::move(deliver)) {
    setObjectName(design.objectName);
    setWindowTitle(design.caption);
    setWindowIcon(PeriodIcon("selector"));
    setFixedSize(Pixels(7395), Pixels(3300));
    PaintBackground(*this, kWindowColour);
    setFont(ArialFont());

    // Frames first, so that the lists and buttons are drawn over them.
    MakeFrame(this, "Frame1", "Drive", TwipsRect(0, 0, 2295, 735));
    MakeFrame(this, "Frame2", "Directory", TwipsRect(design.directoryFrameLeft, 720, 2295, 2535));
    MakeFrame(this, "Frame3", "File selected", TwipsRect(2400, 2040, 4935, 735));
    MakeFrame(this, "Frame4", "Files", TwipsRect(2400, 0, 4935, 2055));

    drive1_ = new DriveList(host_, this);
    drive1_->setObjectName("drive1");
    drive1_->setGeometry(TwipsRect(120, 240, 2055, 330));
    dir1_ = new DirectoryList(host_, this);
    dir1_->setObjectName("Dir1");
    dir1_->setGeometry(TwipsRect(120, 960, 2055, 2190));
    file1_ = new FileList(host_, design.pattern, this);
    file1_->setObjectName("File1");
    file1_->setGeometry(TwipsRect(2520, design.fileListTop, 4695, 1740));
    text1_ = new QLineEdit(this);
    text1_->setObjectName("text1");
    text1_->setGeometry(TwipsRect(2520, 2280, 4695, 375));
    command1_ = new QPushButton(design.acceptCaption, this);
    command1_->setObjectName("COmmand1");
    command1_->setGeometry(TwipsRect(2400, design.acceptTop, 975, 375));
    command2_ = new QPushButton("Cancel", this);
    command2_->setObjectName("Command2");
    command2_->setGeometry(TwipsRect(6360, 2880, 975, 375));
    for (QPushButton* button : {command1_, command2_})
        button->setAutoDefault(false);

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
        }
    });
    connect(file1_, &FileList::pathChanged, this, [this] {
        try {
            dir1_->SetPath(file1_->Path());
        } catch (const host::HostError&) {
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
    text1_->setText(QString::fromStdString(JoinSelectedPath(dir1_->Path(), name)));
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
