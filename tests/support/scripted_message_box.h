// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "host/desktop.h"

namespace cartivo::test {

struct ShownBox {
    std::string text;
    int style = 0;
    std::string title;
};

// Records every box and answers as the test told it; OK when it was told nothing.
class ScriptedMessageBox final : public host::MessageBoxPresenter {
public:
    int Show(const std::string& text, int style, const std::string& title) override {
        shown.push_back({text, style, title});
        ++open;
        mostOpen = std::max(mostOpen, open);
        if (whileShown)
            whileShown();
        --open;
        if (answers.empty())
            return host::box::PressedOk;
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }

    std::vector<ShownBox> shown;
    std::deque<int> answers;
    // Runs while each box is up, as a modal box's own event loop runs: a box shown meanwhile
    // opens inside it.
    std::function<void()> whileShown;
    int open = 0;
    int mostOpen = 0;  // of boxes up at one time
};

// Each box as a line "title (style): text", for a report that is compared whole.
inline std::string DescribeBoxes(const std::vector<ShownBox>& boxes) {
    std::string said;
    for (const ShownBox& box : boxes)
        said += box.title + " (" + std::to_string(box.style) + "): " + box.text + "\n";
    return said;
}

}  // namespace cartivo::test
