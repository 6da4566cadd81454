// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

namespace cartivo::fuzz {

// A broken property ends the run as a crash does, so that libFuzzer keeps the input.
[[noreturn]] inline void Fail(const std::string& what) {
    std::fprintf(stderr, "==fuzz== property broken: %s\n", what.c_str());
    std::abort();
}

}  // namespace cartivo::fuzz
