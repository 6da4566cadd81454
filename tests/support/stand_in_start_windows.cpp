// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows form: program_stand_in writes <its name>.started beside itself, its command line
// and its working folder one a line. The command line is split as the C runtime of a started
// program splits it, by CommandLineToArgvW.
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "host/windows/wide_text.h"
#include "tests/support/stand_in_start.h"

namespace fs = std::filesystem;

namespace cartivo::test {

namespace {

std::optional<fs::path> RecordIn(const fs::path& folder) {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        if (entry.path().extension() == L".started")
            return entry.path();
    }
    return std::nullopt;
}

// The record's two lines once both are written; nothing before.
std::optional<std::string> WholeRecordIn(const fs::path& folder) {
    const std::optional<fs::path> record = RecordIn(folder);
    if (!record)
        return std::nullopt;
    std::ifstream in(*record, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    const std::string content = text.str();
    if (std::count(content.begin(), content.end(), '\n') < 2)
        return std::nullopt;
    return content;
}

}  // namespace

std::optional<StandInStart> AwaitStandInStart(const fs::path& folder) {
    std::optional<std::string> record = WholeRecordIn(folder);
    for (int i = 0; i < 200 && !record; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
        record = WholeRecordIn(folder);
    }
    if (!record)
        return std::nullopt;
    std::istringstream lines(*record);
    std::string commandLine;
    StandInStart start;
    std::getline(lines, commandLine);
    std::getline(lines, start.workingFolder);
    int count = 0;
    wchar_t** words = ::CommandLineToArgvW(host::Utf8ToWide(commandLine).c_str(), &count);
    for (int i = 0; words && i < count; ++i) {
        const std::string word = host::WideToUtf8(words[i]);
        if (i == 0) {
            start.startedAs = word;
        } else {
            start.arguments.push_back(word);
        }
    }
    ::LocalFree(words);
    return start;
}

bool StandInStarted(const fs::path& folder) {
    return RecordIn(folder).has_value();
}

void ForgetStandInStart(const fs::path& folder) {
    if (const std::optional<fs::path> record = RecordIn(folder))
        fs::remove(*record);
}

}  // namespace cartivo::test
