// SPDX-License-Identifier: GPL-3.0-or-later
#include <windows.h>

#include <string>

#include "tests/support/end_asks.h"

namespace cartivo::test {

std::vector<EndAsk> EndAsks() {
    return {{"Ctrl+Break", CTRL_BREAK_EVENT}, {"Ctrl+C", CTRL_C_EVENT}};
}

std::optional<std::string> Send(const EndAsk& ask) {
    // A test run with its output into a pipe has no console to send the event in: it gets one
    // of its own.
    if (!::GetConsoleWindow())
        ::AllocConsole();
    if (!::GenerateConsoleCtrlEvent(static_cast<DWORD>(ask.code), 0))
        return "no console to send " + ask.name + " in: error " + std::to_string(::GetLastError());
    return std::nullopt;
}

}  // namespace cartivo::test
