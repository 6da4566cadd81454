// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <set>
#include <string>

namespace cartivo::launch {

// The main window's check boxes, in the order of their lines in the settings file.
enum class CheckBox { NoSound, Z80On, ZipSupport, FakeZ80, Joypad };

// Which check boxes are ticked; a box is clear until it is set.
class CheckStates {
public:
    bool operator[](CheckBox box) const { return ticked_.contains(box); }
    void Set(CheckBox box, bool ticked);
    bool operator==(const CheckStates&) const = default;

private:
    std::set<CheckBox> ticked_;
};

// The option values kept between runs; while the launcher runs they live in the window. Their
// defaults are the settings file's, where a missing line stands for its default.
struct LaunchSettings {
    std::string emulatorPath;
    std::string language;
    int frames = 0;
    float windowTop = 0.0f;  // twips, kept as read so an unmoved window writes them back
    float windowLeft = 0.0f;
    CheckStates checks;

    bool operator==(const LaunchSettings&) const = default;
};

inline constexpr int kMinimumFrames = 1;
inline constexpr int kMaximumFrames = 256;

// The frame setting's digits, with no blank before them: 2 gives "2".
std::string FrameDigits(int frames);

// Whether a cartridge path names a ZIP archive: its last three characters, upper-cased, are
// "ZIP". No dot is needed before them.
bool EndsInZip(const std::string& imagePath);

}  // namespace cartivo::launch
