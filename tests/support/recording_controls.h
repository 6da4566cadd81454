// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <map>
#include <string>
#include <vector>

#include "launch/launcher_controls.h"

namespace cartivo::test {

// The main window's controls as plain values, with a log of every write in order.
class RecordingControls final : public launch::LauncherControls {
public:
    std::string EmulatorPath() const override { return emulatorPath; }
    // Like the other value setters, this stores first and then logs, even when the value is
    // unchanged. A test that assigns the public field directly leaves no log line.
    void SetEmulatorPath(const std::string& path) override {
        emulatorPath = path;
        log.push_back("Text4=" + path);
    }
    std::string ImagePath() const override { return imagePath; }
    std::string Language() const override { return language; }
    void SetLanguage(const std::string& value) override {
        language = value;
        log.push_back("Combo1=" + value);
    }
    int Frames() const override { return frames; }
    void SetFrames(int value) override {
        frames = value;
        log.push_back("Frame=" + std::to_string(value));
    }
    // A box without an entry reads as unticked. Using find keeps the lookup const and adds nothing
    // to the map.
    bool Check(launch::CheckBox box) const override {
        auto it = checks.find(box);
        return it != checks.end() && it->second;
    }
    void SetCheck(launch::CheckBox box, bool ticked) override {
        checks[box] = ticked;
        // The number is the enumerator's value, so ticking the box with value 3 logs "Check3=1".
        // Renumbering CheckBox changes the expected logs.
        log.push_back("Check" + std::to_string(static_cast<int>(box)) + "=" + (ticked ? "1" : "0"));
    }
    float WindowTop() const override { return top; }
    float WindowLeft() const override { return left; }
    // Top comes before left. The log line carries no coordinates, so a test reads them from the
    // fields.
    void SetWindowPosition(float newTop, float newLeft) override {
        top = newTop;
        left = newLeft;
        log.push_back("Position");
    }
    void ShowEmulatorSelector() override { log.push_back("ShowEmulatorSelector"); }
    // No busy state is kept; the log alone shows whether the calls come in pairs.
    void SetBusy(bool busy) override { log.push_back(busy ? "Busy" : "NotBusy"); }

    std::string emulatorPath = "c:\\sega\\genem\\genem.exe";
    // The interface methods here only read this, so a test sets the field itself.
    std::string imagePath;
    std::string language = "Combo1";
    int frames = 2;
    std::map<launch::CheckBox, bool> checks;
    float top = 1890;
    float left = 1245;
    // Nothing here empties the log, so it covers the object's whole life unless the test clears
    // it.
    std::vector<std::string> log;
};

}  // namespace cartivo::test
