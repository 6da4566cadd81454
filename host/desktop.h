// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace cartivo::host {

// Message-box style numbers as the Windows callers pass them.
namespace box {
inline constexpr int Ok = 0;
inline constexpr int OkCancel = 1;
inline constexpr int StopIcon = 16;
inline constexpr int InformationIcon = 64;
inline constexpr int SecondButtonDefault = 256;
inline constexpr int PressedOk = 1;
inline constexpr int PressedCancel = 2;
}  // namespace box

class MessageBoxPresenter {
public:
    virtual ~MessageBoxPresenter() = default;
    // A carriage return in the text breaks the line. Returns box::PressedOk or box::PressedCancel.
    virtual int Show(const std::string& text, int style, const std::string& title) = 0;
};

// What the launcher asks of the window it serves, never of the platform: the window owns its
// boxes and its end.
class Desktop {
public:
    virtual ~Desktop() = default;
    virtual int MessageBox(const std::string& text, int style, const std::string& title) = 0;
    virtual void EndProgram() = 0;
};

}  // namespace cartivo::host
