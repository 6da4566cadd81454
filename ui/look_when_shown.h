// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QApplication;

namespace cartivo::ui {

class FontConfigurationRead;

// The period look, and the fonts it finds, applied only once something is to be shown: a
// start that hands its image to the running window shows nothing unless it has an error to
// say. Tried once: should it throw, its error box comes without it rather than never.
class LookWhenShown {
public:
    // Both must outlive the object.
    LookWhenShown(FontConfigurationRead& fonts, QApplication& application)
        : fonts_(fonts), application_(application) {}

    void Apply();

private:
    FontConfigurationRead& fonts_;
    QApplication& application_;
    bool tried_ = false;
};

}  // namespace cartivo::ui
