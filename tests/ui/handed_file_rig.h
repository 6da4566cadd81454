// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCheckBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QUrl>
#include <QtTest>
#include <filesystem>
#include <optional>
#include <string>

#include "tests/support/temp_prefix.h"
#include "tests/ui/later_start.h"
#include "tests/ui/window_rig.h"
#include "ui/hand_overs.h"
#include "ui/single_window.h"

namespace cartivo::test {

// The window's rig with cartridges and emulators on drive D:.
struct Rig : WindowRig {
    Rig() {
        WriteFile(roms / "Sonic (USA).bin", "sonic");
        WriteFile(roms / "Pack.ZIP", "zip");
        WriteFile(roms / "second.bin", "second");
        WriteFile(roms / "Emu" / "GENEM.EXE", "emu");
        WriteFile(roms / "Emu" / "GenNew.exe", "emu");
        WriteFile(roms / "Emu" / "genem.exe.bak", "old");
    }
    std::filesystem::path roms = prefix.AddDrive('D');
    QLineEdit* text1 = window.findChild<QLineEdit*>("Text1");
    QLineEdit* text4 = window.findChild<QLineEdit*>("Text4");
    QCheckBox* zip = window.findChild<QCheckBox*>("Check1");
};

// Drags the data onto the widget and drops it if the widget takes it; whether it did.
inline bool DragAndDrop(QWidget* target, const QMimeData& data) {
    const QPoint middle = target->rect().center();
    QDragEnterEvent enter(middle, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                          Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    if (!enter.isAccepted())
        return false;
    QDragMoveEvent move(middle, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(target, &move);
    if (!move.isAccepted())
        return false;
    QDropEvent drop(QPointF(middle), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                    Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    QCoreApplication::processEvents();  // the slot is filled once the drop is answered
    return drop.isAccepted() && drop.dropAction() == Qt::CopyAction;
}

// The control that Qt gives a drag over the middle of the control: the deepest widget there
// that takes drops (for the combo box, its text box).
inline QWidget* DropTargetIn(QWidget* control) {
    QWidget* at = control->childAt(control->rect().center());
    QWidget* target = at ? at : control;
    while (target && !target->acceptDrops())
        target = target->parentWidget();
    return target;
}

// Whether the control's drop target takes the data as it is dragged in: when it does not, the
// cursor shows that it cannot be dropped there.
inline bool DragEnterTaken(QWidget* control, const QMimeData& data) {
    QWidget* target = DropTargetIn(control);
    QDragEnterEvent enter(target->rect().center(), Qt::CopyAction | Qt::MoveAction, &data,
                          Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    return enter.isAccepted();
}

inline QUrl Local(const std::filesystem::path& path) {
    return QUrl::fromLocalFile(QString::fromStdString(path.string()));
}

inline std::string FirstBoxText(const ScriptedMessageBox& boxes) {
    return boxes.shown.empty() ? std::string() : boxes.shown.front().text;
}

// A runtime folder of the user's own for the one-window rule, in the folder.
inline std::filesystem::path PrivateRuntimeFolder(const std::filesystem::path& in) {
    const std::filesystem::path folder = in / "runtime";
    std::filesystem::create_directory(folder);
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
    qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(folder.string()));
    return folder;
}

// The window of a first start, shown, and later starts that hand it their images.
struct HandOverRig : Rig {
    HandOverRig() {
        first.SetReceiver(
            [this](const std::optional<std::string>& image) { handOvers->Receive(image); });
        window.show();
        handOvers->Open(std::nullopt);
        text1->setText("C:\\KEPT.BIN");
    }
    // As a later start does it; its outcome.
    ui::SingleWindow::Outcome HandOver(const std::string& image) {
        return WhileAnswering(StartLater(settings, image));
    }

    std::filesystem::path runtime = PrivateRuntimeFolder(prefix.path());
    std::string settings = (prefix.driveC() / "Cartivo.ini").string();
    ui::SingleWindow first{settings};
    bool claimed = first.ClaimOrHandOver(std::nullopt) == ui::SingleWindow::Outcome::FirstWindow;
    ui::HandOvers* handOvers = new ui::HandOvers(*host, window);
};

}  // namespace cartivo::test
