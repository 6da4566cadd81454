// SPDX-License-Identifier: GPL-3.0-or-later
#include "launch/launch_settings.h"

#include "host/dos_path.h"
#include "host/number_text.h"

namespace cartivo::launch {

void CheckStates::Set(CheckBox box, bool ticked) {
    if (ticked) {
        ticked_.insert(box);
    } else {
        ticked_.erase(box);
    }
}

std::string FrameDigits(int frames) {
    // Number to text leaves a blank for the sign of a positive number.
    return host::NumberToText(frames).substr(1);
}

bool EndsInZip(const std::string& imagePath) {
    const std::string last =
        imagePath.size() < 3 ? imagePath : imagePath.substr(imagePath.size() - 3);
    return host::ToUpperAscii(last) == "ZIP";
}

}  // namespace cartivo::launch
