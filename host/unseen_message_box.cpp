// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/unseen_message_box.h"

#include <algorithm>

namespace cartivo::host {

int UnseenMessageBox::Show(const std::string& text, int style, const std::string& title) {
    // A carriage return breaks a box's line; the stream's lines end with line feeds.
    std::string shown = text;
    std::replace(shown.begin(), shown.end(), '\r', '\n');
    out_ << title << ": " << shown << '\n';
    out_.flush();
    return (style & 7) == box::OkCancel ? box::PressedCancel : box::PressedOk;
}

}  // namespace cartivo::host
