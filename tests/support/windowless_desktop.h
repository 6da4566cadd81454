// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdlib>
#include <functional>
#include <iostream>
#include <string>
#include <utility>

#include "host/desktop.h"
#include "host/unseen_message_box.h"

namespace cartivo::test {

// The launcher's desktop where no window is: the boxes go to the presenter, which must outlive
// this object, or without one to the error stream, answered as UnseenMessageBox answers; the
// end of the program runs the function given, or without one ends the process.
class WindowlessDesktop final : public host::Desktop {
public:
    explicit WindowlessDesktop(host::MessageBoxPresenter* boxes = nullptr,
                               std::function<void()> endProgram = {})
        : boxes_(boxes), endProgram_(std::move(endProgram)) {}

    int MessageBox(const std::string& text, int style, const std::string& title) override {
        if (boxes_)
            return boxes_->Show(text, style, title);
        host::UnseenMessageBox unseen(std::cerr);
        return unseen.Show(text, style, title);
    }

    void EndProgram() override {
        if (!endProgram_)
            std::exit(0);
        endProgram_();
    }

private:
    host::MessageBoxPresenter* boxes_;
    std::function<void()> endProgram_;
};

}  // namespace cartivo::test
