// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/text_file_content.h"

#include <limits>
#include <optional>

#include "host/host_error.h"
#include "host/host_limits.h"
#include "host/text_encoding.h"
#include "host/text_lines.h"

namespace cartivo::host {

// The writer keeps the reader's limit, so what was written is read at the next start.
std::string TextOfLines(const std::vector<std::string>& lines, const std::string& dosPath) {
    std::string text = JoinLines(lines);
    if (text.size() > kTextFileLimit) {
        throw HostError(HostErrorNumber::PathFileAccessError,
                        "Cannot write " + dosPath + ": its text would hold more than " +
                            TextFileLimitText() + ", more than a text file is read");
    }
    return text;
}

std::vector<std::string> LinesOfTextFile(std::string content, std::size_t lineLimit,
                                         const std::string& dosPath) {
    const bool cut = content.size() > kTextFileLimit;
    if (cut)
        content.resize(kTextFileLimit);
    // Notepad saves "Unicode" text as UTF-16 with a byte-order mark; read as bytes it would
    // give a NUL between every two letters.
    if (const std::optional<Utf16Order> order = Utf16OrderOf(content))
        content = Utf16ToUtf8(std::string_view(content).substr(2), *order);

    std::vector<std::string> lines =
        SplitLines(content, lineLimit, cut ? UnendedLine::Drop : UnendedLine::Keep);
    if (cut && lines.size() < lineLimit) {
        throw HostError(HostErrorNumber::PathFileAccessError,
                        "Cannot read " + dosPath + ": " +
                            (lineLimit == std::numeric_limits<std::size_t>::max()
                                 ? std::string("it holds")
                                 : "its first " + std::to_string(lineLimit) + " lines hold") +
                            " more than " + TextFileLimitText() +
                            ", far more than a text file of settings ever does");
    }
    return lines;
}

}  // namespace cartivo::host
