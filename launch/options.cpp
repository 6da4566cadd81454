// SPDX-License-Identifier: GPL-3.0-or-later
#include "launch/options.h"

#include <stdexcept>

namespace cartivo::launch {

namespace {

// Every box has one row, and the boxes are numbered in the file's order.
constexpr bool OneRowPerBoxInOrder() {
    int next = 0;
    for (const Option& option : kOptions) {
        const auto* check = std::get_if<CheckOption>(&option.kind);
        if (check && static_cast<int>(check->box) != next++)
            return false;
    }
    return true;
}
static_assert(OneRowPerBoxInOrder());

}  // namespace

const CheckOption& CheckOptionOf(CheckBox box) {
    for (const Option& option : kOptions) {
        const auto* check = std::get_if<CheckOption>(&option.kind);
        if (check && check->box == box)
            return *check;
    }
    throw std::logic_error("no settings line for check box " +
                           std::to_string(static_cast<int>(box)));
}

}  // namespace cartivo::launch
