// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/command_line.h"

namespace cartivo::host {

namespace {

// Only these two separate words; a line break counts as part of a word.
bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

}  // namespace

bool IsControlCharacter(char c) {
    // Where char is signed, a byte above 127 is negative and would pass as less than 0x20 without
    // this cast.
    const auto code = static_cast<unsigned char>(c);
    return code < 0x20 || code == 0x7F;
}

std::optional<std::string> DosCommandProblem(std::string_view text) {
    for (const char c : text) {
        if (IsControlCharacter(c)) {
            // DOSBox runs its start-up lines as a batch file: a line break begins a new command
            // and a carriage return vanishes, so neither can stand for itself.
            return "it holds the control character " + VisibleText(std::string_view(&c, 1)) +
                   " (code " + std::to_string(static_cast<unsigned char>(c)) +
                   "), which DOSBox's shell would not pass on as it is";
        }
        // Quotes are not considered: these three are refused inside a quoted word too.
        if (c == '<' || c == '>' || c == '|') {
            return std::string("it holds ") + c + ", which DOS would take as a redirection";
        }
    }
    return std::nullopt;
}

std::string VisibleText(std::string_view text) {
    std::string shown;
    for (const char c : text) {
        if (IsControlCharacter(c)) {
            shown += '^';
            // Flipping bit 6 gives the caret form: 0x0D becomes 0x4D, shown as ^M, and 0x7F
            // becomes 0x3F, shown as ^?.
            shown += static_cast<char>(c ^ 0x40);
        } else {
            shown += c;
        }
    }
    return shown;
}

std::string QuoteWord(std::string_view word) {
    // An empty word needs its quotes, or it would vanish between the blanks. Backslashes alone
    // call for none, so C:\EMU stays as it is.
    if (!word.empty() && word.find_first_of(" \t\"") == std::string_view::npos)
        return std::string(word);
    std::string quoted = "\"";
    // Backslashes are held back until the next character shows what they mean. One backslash
    // before a quote comes out as three and the quote: two for the backslash, one to escape the
    // quote.
    std::size_t backslashes = 0;
    for (const char c : word) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Backslashes count only before a quote: there each is doubled, and the quote escaped.
        quoted.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
        backslashes = 0;
        quoted += c;
    }
    // The closing quote follows these, so they are doubled as well; otherwise the last one would
    // escape it and the word would not end.
    quoted.append(2 * backslashes, '\\');
    return quoted + '"';
}

// The result is a view into the line and lives no longer than the line's text. It is empty when
// nothing follows the program, and also when a quote is left open, since the word then runs to the
// end.
std::string_view CommandTail(std::string_view line) {
    std::size_t i = 0;
    while (i < line.size() && IsBlank(line[i]))
        ++i;
    bool quoted = false;
    for (; i < line.size(); ++i) {
        if (line[i] == '"')
            quoted = !quoted;
        else if (IsBlank(line[i]) && !quoted)
            break;
    }
    return line.substr(i);
}

std::vector<std::string> SplitCommandLine(std::string_view line) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < line.size() && IsBlank(line[i]))
        ++i;
    if (i == line.size())
        return words;

    std::string program;
    const std::string_view tail = CommandTail(line);
    // The program word ends where the tail begins. Its quotes are dropped wherever they stand and
    // its backslashes kept, so "C:\My Games\X.EXE" loses only the quotes. The index stops at the
    // tail, where the arguments start.
    for (; i < line.size() - tail.size(); ++i) {
        if (line[i] != '"')
            program += line[i];
    }
    words.push_back(program);
    bool quoted = false;

    while (true) {
        while (i < line.size() && IsBlank(line[i]))
            ++i;
        if (i >= line.size())
            break;
        std::string word;
        quoted = false;
        while (i < line.size()) {
            const char c = line[i];
            if (c == '\\') {
                // The whole run is counted before its meaning is settled. Before a quote, three
                // backslashes give one backslash and a literal quote; two give one backslash and
                // leave the quote for the next turn, where it opens or closes a group. Elsewhere
                // they all stay.
                std::size_t backslashes = 0;
                while (i < line.size() && line[i] == '\\') {
                    ++backslashes;
                    ++i;
                }
                if (i < line.size() && line[i] == '"') {
                    word.append(backslashes / 2, '\\');
                    if (backslashes % 2 == 1) {
                        word += '"';
                        ++i;
                    }
                } else {
                    word.append(backslashes, '\\');
                }
                continue;
            }
            if (c == '"') {
                // Inside quotes a doubled quote is one literal quote and the group stays open, so
                // "a""b" reads as a"b.
                if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
                    word += '"';
                    i += 2;
                    continue;
                }
                quoted = !quoted;
                ++i;
                continue;
            }
            if (IsBlank(c) && !quoted)
                break;
            word += c;
            ++i;
        }
        // The word is added even when empty, so a bare "" stays an argument, as QuoteWord relies
        // on.
        words.push_back(word);
    }
    return words;
}

}  // namespace cartivo::host
