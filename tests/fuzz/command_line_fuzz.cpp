// SPDX-License-Identifier: GPL-3.0-or-later
// Command lines split into program and arguments, and the rule for what DOSBox's shell may be
// given: refused exactly when the text holds a redirection or a control character.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/command_line.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

using cartivo::fuzz::Fail;

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

bool IsControl(char c) {
    const auto code = static_cast<unsigned char>(c);
    return code < 32 || code == 127;
}

bool IsRefusedByDos(char c) {
    return c == '<' || c == '>' || c == '|' || IsControl(c);
}

// Without quotes nothing groups or escapes: the words are the blank-separated pieces.
std::vector<std::string> Pieces(std::string_view text) {
    std::vector<std::string> pieces;
    std::string piece;
    for (const char c : text) {
        if (!IsBlank(c)) {
            piece += c;
        } else if (!piece.empty()) {
            pieces.push_back(piece);
            piece.clear();
        }
    }
    if (!piece.empty())
        pieces.push_back(piece);
    return pieces;
}

void CheckSplit(std::string_view text) {
    const std::vector<std::string> words = cartivo::host::SplitCommandLine(text);
    std::size_t length = 0;
    for (const std::string& word : words)
        length += word.size();
    if (length > text.size())
        Fail("splitting added characters");
    if (text.find('"') == std::string_view::npos && words != Pieces(text))
        Fail("a line without quotes is not split at its blanks alone");
}

void CheckDosRule(std::string_view text) {
    const bool holdsRefused = std::any_of(text.begin(), text.end(), IsRefusedByDos);
    const auto problem = cartivo::host::DosCommandProblem(text);
    if (holdsRefused && !problem)
        Fail("a redirection or a control character is let through to DOSBox");
    if (!holdsRefused && problem)
        Fail("a harmless line is refused: " + *problem);

    const std::string shown = cartivo::host::VisibleText(text);
    if (std::any_of(shown.begin(), shown.end(), IsControl))
        Fail("the text shown in a message still holds a control character");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    CheckSplit(text);
    CheckDosRule(text);
    return 0;
}
