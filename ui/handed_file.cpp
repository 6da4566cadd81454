// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/handed_file.h"

#include <filesystem>

#include "host/dos_path.h"
#include "host/host_error.h"
#include "ui/main_window.h"

namespace cartivo::ui {

FileSlot SlotForDroppedFile(const std::string& nativePath) {
    const std::string name =
        host::ToLowerAscii(std::filesystem::path(nativePath).filename().string());
    return name == "genem.exe" || name == "gennew.exe" ? FileSlot::Emulator : FileSlot::Cartridge;
}

void PutNativeFile(host::Host& host, MainWindow& window, const std::string& nativePath,
                   FileSlot slot) {
    std::string dosPath;
    try {
        dosPath = host.DosPathOfNative(nativePath);
    } catch (const host::HostError& error) {
        host.MessageBox(error.what(), host::box::StopIcon, "Cartivo");
        return;
    }
    if (slot == FileSlot::Emulator) {
        window.SetEmulatorPath(dosPath);
    } else {
        window.SetImagePath(dosPath);
    }
}

}  // namespace cartivo::ui
