// SPDX-License-Identifier: GPL-3.0-or-later
#include "launch/options.h"

#include <stdexcept>

namespace cartivo::launch {

namespace {

// Every box has one row, and the boxes are numbered in the file's order. Without get_if's
// pointer test, which a build with the undefined-behaviour sanitizer cannot evaluate here.
constexpr bool OneRowPerBoxInOrder() {
    int next = 0;
    for (const Option& option : kOptions) {
        if (std::holds_alternative<CheckOption>(option.kind) &&
            static_cast<int>(std::get<CheckOption>(option.kind).box) != next++)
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
