// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "host/file_system.h"
#include "host/locks.h"

namespace cartivo::launch {

inline constexpr const char* kUnpackDirectory = "C:\\CV.TMP";
inline constexpr const char* kMarkerFile = "C:\\CV.TMP\\GEN_CV.TMP";
// The host lock that gives one launcher the unpack folder.
inline constexpr const char* kUnpackLockName = "CV.TMP";

// The image path given to the emulator, and what one Run made in the unpack folder to give it.
struct ImagePlacement {
    std::string path;
    bool madeEntry = false;
    bool madeFolder = false;
};

// C:\CV.TMP, where a packed image is unpacked and where an image that a DOS emulator cannot
// open where it lies is placed under an 8.3 name. Every launcher on the same drives shares
// the one folder, so one holds it at a time: once taken it is kept while an emulator may read
// what a Run put there, until Quit has cleared it and let it go, or the launcher ends.
class UnpackFolder {
public:
    UnpackFolder(host::FileSystem& files, host::Locks& locks) : files_(files), locks_(locks) {}

    // Names this launcher to another that finds the folder held: the real path of its settings
    // file, which tells the windows apart.
    void SetSettingsFile(std::string settingsFile) { settingsFile_ = std::move(settingsFile); }
    // Why a Run cannot use the folder that another launcher holds, naming that launcher's
    // settings file when it left it.
    std::string InUseText() const;

    // Whether this launcher holds the folder, taking it when no other launcher does.
    bool Hold();
    // Removes every ordinary file and the folder itself; a link in its place goes alone.
    void Clear();
    // Clears the folder and makes it again with its marker, which names the archive that
    // is unpacked into it. False, with nothing touched, when another launcher holds it.
    bool PrepareForUnpacking(const std::string& archive);
    // The unpacked image, without its folder: the first .BIN, else .MD, else .SMD file as the
    // host's file search finds it; empty when there is none.
    std::string FindUnpackedImage() const;
    // The image's place in the folder under an 8.3 name: a place made before for the same
    // image, or a new link or copy. Nothing when another launcher holds the folder.
    std::optional<ImagePlacement> Place(const std::string& image);
    // Removes what the placement made, so that a Run that fails leaves nothing half done.
    void TakeBack(const ImagePlacement& placement);
    // Clears the folder and lets it go, unless another launcher holds it: that one clears it
    // when it lets go. A folder that cannot be cleared stays held.
    void ClearAndLetGo();

private:
    // Removes a link that stands in the folder's place, never what it leads to; whether there
    // was one.
    bool RemoveLinkInItsPlace();

    host::FileSystem& files_;
    host::Locks& locks_;
    std::string settingsFile_;
    std::unique_ptr<host::HostLock> lock_;
};

}  // namespace cartivo::launch
