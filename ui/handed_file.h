// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "host/file_system.h"

namespace cartivo::ui {

class MainWindow;

// Where a file handed over by the desktop goes: the Cartridge Slot (Text1), or the emulator's
// path (Text4).
enum class FileSlot { Cartridge, Emulator };

// Genem's programs, by name in any letter case, go to the emulator's path; anything else is an
// image.
FileSlot SlotForDroppedFile(const std::string& nativePath);

// Puts the DOS path of the native file into the slot, as if typed. A file the host refuses
// (missing, on no drive), or a name holding a NUL byte, is said in a box, which shortens a
// long path, and the slot keeps its text.
void PutNativeFile(host::FileSystem& host, MainWindow& window, const std::string& nativePath,
                   FileSlot slot);

}  // namespace cartivo::ui
