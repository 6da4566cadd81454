// SPDX-License-Identifier: GPL-3.0-or-later
#include <QStandardPaths>

#include "host/local_channel.h"
#include "ui/runtime_folder.h"

namespace cartivo::ui {

// Qt's runtime folder: $XDG_RUNTIME_DIR, else one it makes in the temporary folder.
RuntimeFolder OwnRuntimeFolder() {
    const std::string folder =
        QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation).toStdString();
    if (folder.empty() || !host::IsPrivateFolder(folder)) {
        return {std::nullopt,
                "Cartivo finds no runtime folder of your own (XDG_RUNTIME_DIR), so it does not "
                "keep to one window per settings file."};
    }
    return {folder, {}};
}

}  // namespace cartivo::ui
