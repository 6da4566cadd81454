// SPDX-License-Identifier: GPL-3.0-or-later
#include <QDir>
#include <QString>

#include "host/local_channel.h"
#include "ui/runtime_folder.h"

namespace cartivo::ui {

// Cartivo's folder in the user's local application data, where the Windows host keeps its
// other locks too. Qt's runtime folder on Windows is the profile folder itself, which the lock
// files would litter.
RuntimeFolder OwnRuntimeFolder() {
    const QString local = qEnvironmentVariable("LOCALAPPDATA");
    const QString folder = local.isEmpty() ? QString() : local + "/Cartivo";
    if (folder.isEmpty() || !QDir().mkpath(folder) ||
        !host::IsPrivateFolder(folder.toStdString())) {
        const std::string shown = folder.isEmpty() ? std::string("%LOCALAPPDATA%\\Cartivo")
                                                   : QDir::toNativeSeparators(folder).toStdString();
        return {std::nullopt, "Cartivo finds no folder of your own at " + shown +
                                  ", so it does not keep to one window per settings file."};
    }
    return {folder.toStdString(), {}};
}

}  // namespace cartivo::ui
