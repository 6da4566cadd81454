// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/handed_file.h"

#include <QString>
#include <filesystem>

#include "host/dos_path.h"
#include "host/host_error.h"
#include "ui/main_window.h"

namespace cartivo::ui {

namespace {

// Characters kept at each end of a path too long for a box.
constexpr qsizetype kPathEndInBox = 60;

// A path as a box names it: one too long for the screen keeps its two ends, which say the
// most (where it lies, and the file).
std::string ShortenedForBox(const std::string& path) {
    const QString text = QString::fromStdString(path);
    if (text.size() <= 2 * kPathEndInBox + 1)
        return path;
    qsizetype head = kPathEndInBox;
    if (text.at(head - 1).isHighSurrogate())
        --head;  // a character is never cut in two
    qsizetype tail = kPathEndInBox;
    if (text.at(text.size() - tail).isLowSurrogate())
        --tail;
    return (text.left(head) + QChar(0x2026) + text.right(tail)).toStdString();
}

// The text with the handed path, and its folder, shortened wherever the text names them.
std::string WithPathShortened(std::string text, const std::string& path) {
    for (const std::string& named : {path, std::filesystem::path(path).parent_path().string()}) {
        const std::string shortened = ShortenedForBox(named);
        if (shortened == named)
            continue;
        for (std::size_t at = text.find(named); at != std::string::npos;
             at = text.find(named, at + shortened.size())) {
            text.replace(at, named.size(), shortened);
        }
    }
    return text;
}

}  // namespace

FileSlot SlotForDroppedFile(const std::string& nativePath) {
    const std::string name =
        host::ToLowerAscii(std::filesystem::path(nativePath).filename().string());
    return name == "genem.exe" || name == "gennew.exe" ? FileSlot::Emulator : FileSlot::Cartridge;
}

void PutNativeFile(host::FileSystem& host, MainWindow& window, const std::string& nativePath,
                   FileSlot slot) {
    const auto refuse = [&](const std::string& text) {
        window.MessageBox(text, host::box::StopIcon, "Cartivo");
    };
    // The system reads a name only up to a NUL, so the slot would get the path of a file
    // that nobody checked.
    if (nativePath.find('\0') != std::string::npos) {
        std::string shown = nativePath;
        for (std::size_t at = shown.find('\0'); at != std::string::npos; at = shown.find('\0', at))
            shown.replace(at, 1, "%00");
        refuse("Cartivo does not take " + ShortenedForBox(shown) +
               ": the name holds a NUL byte, which no file name can.");
        return;
    }
    std::string dosPath;
    try {
        dosPath = host.DosPathOfNative(nativePath);
    } catch (const host::HostError& error) {
        refuse(WithPathShortened(error.what(), nativePath));
        return;
    }
    if (slot == FileSlot::Emulator) {
        window.SetEmulatorPath(dosPath);
    } else {
        window.SetImagePath(dosPath);
    }
}

}  // namespace cartivo::ui
