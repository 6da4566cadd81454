// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <sstream>

#include "host/unseen_message_box.h"

namespace cartivo::host {
namespace {

// Shows one box per row on a message box that writes to a stream instead of a screen, and checks
// the answer and the written text.
TEST(UnseenMessageBox, WritesEachBoxAndCancelsEveryQuestion) {
    struct Case {
        const char* name;
        int style;
        int answer;
    };
    // The buttons alone decide the answer. Icons and the default button change nothing: wherever
    // Cancel is offered, it is the answer.
    const Case cases[] = {
        {"OK alone", box::Ok, box::PressedOk},
        {"OK alone with a stop sign", box::Ok | box::StopIcon, box::PressedOk},
        {"OK or Cancel", box::OkCancel, box::PressedCancel},
        {"OK or Cancel, Cancel the default",
         box::OkCancel | box::InformationIcon | box::SecondButtonDefault, box::PressedCancel},
    };
    for (const Case& c : cases) {
        // A new stream for each row, so that the comparison below sees the text of one box only.
        std::ostringstream out;
        UnseenMessageBox boxes(out);
        EXPECT_EQ(boxes.Show("Cartivo.ini not found !\rCreate it ?", c.style, "Cartivo"), c.answer)
            << c.name;
        // The box's line breaks become the stream's, and nothing of the text is lost.
        EXPECT_EQ(out.str(), "Cartivo: Cartivo.ini not found !\nCreate it ?\n") << c.name;
    }
}

}  // namespace
}  // namespace cartivo::host
