// SPDX-License-Identifier: GPL-3.0-or-later
// A Windows program that stands in for DOSBox.exe in the host's tests. It logs its own path
// and its arguments, one a line, to the file that CARTIVO_DOSBOX_LOG names, and the text of
// the Nth -conf file to that name with ".conf<N>" added; it prints the lines DOSBox prints
// as it reads them, and then does what CARTIVO_DOSBOX_DO says:
//   (nothing)  the run's start, as the run's batch logs it, and status 0
//   exit N     the start, then the DOS program's exit code N as the batch logs it
//   fatal      the start, then DOSBox's own fatal error, and status 0
//   status N   a line on standard error, and status N
//   early      no start at all: DOSBox ended before the program (status 0)
//   hang       the start, then waits until the log's name with ".release" added exists
//   quiet      says nothing of the files it read, then as "hang"
//   mute ...   says nothing at all, then does what follows (status 0 when nothing does)
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string Utf8(const std::wstring& text) {
    const int length =
        ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(length > 0 ? length - 1 : 0), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, utf8.data(), length, nullptr, nullptr);
    return utf8;
}

std::wstring Variable(const wchar_t* name) {
    const wchar_t* value = _wgetenv(name);
    return value ? value : L"";
}

void Say(const std::string& line) {
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

void WaitForRelease(const std::wstring& log) {
    const std::filesystem::path release = log + L".release";
    for (int i = 0; i < 2400 && !std::filesystem::exists(release); ++i)
        ::Sleep(50);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const std::wstring log = Variable(L"CARTIVO_DOSBOX_LOG");
    std::string todo = Utf8(Variable(L"CARTIVO_DOSBOX_DO"));
    const bool mute = todo.starts_with("mute");
    if (mute)
        todo.erase(0, std::min<std::size_t>(todo.size(), 5));
    const bool quiet = mute || todo == "quiet";
    wchar_t own[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, own, MAX_PATH);
    std::ofstream arguments(std::filesystem::path(log), std::ios::binary);
    arguments << Utf8(own) << '\n';
    int configurations = 0;
    for (int i = 1; i < argc; ++i) {
        arguments << Utf8(argv[i]) << '\n';
        if (std::wstring(argv[i]) != L"-conf" || i + 1 >= argc)
            continue;
        const std::wstring path = argv[++i];
        arguments << Utf8(path) << '\n';
        std::ifstream file(std::filesystem::path(path), std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        std::ofstream(std::filesystem::path(log + L".conf" + std::to_wstring(++configurations)),
                      std::ios::binary)
            << text.str();
        if (!quiet) {
            Say(std::string("CONFIG:Loading ") + (configurations == 1 ? "primary" : "additional") +
                " settings from config file " + Utf8(path));
        }
    }
    arguments.close();
    if (todo.starts_with("status ")) {
        if (!mute)
            std::fputs("DOSBox could not go on here\n", stderr);
        return std::atoi(todo.c_str() + 7);
    }
    if (todo == "early" || mute)
        return 0;
    Say("SHELL:Redirect output to Z:\\CARTIVO\\START");
    if (todo.starts_with("exit "))
        Say("SHELL:Redirect output to Z:\\CARTIVO\\EXIT." + todo.substr(5));
    else if (todo == "fatal")
        Say("Exit to error: Illegal Unhandled Interrupt Called 6");
    else if (todo == "hang" || quiet)
        WaitForRelease(log);
    return 0;
}
