// SPDX-License-Identifier: GPL-3.0-or-later
// A Windows program that stands in for the programs of the host tests: it ends as the file
// beside it, named as it is with ".end" added, says: an exit code, or "hang" to run until it
// is stopped, or "flood" to write a megabyte of lines on its standard error, then "last line",
// and end with 0. Beside itself it also writes its command line and working folder to
// <name>.started, one a line, and on its standard error "standing in".
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

std::string Utf8(const wchar_t* text) {
    const int length = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(length > 0 ? length - 1 : 0), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8.data(), length, nullptr, nullptr);
    return utf8;
}

}  // namespace

int main() {
    wchar_t own[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, own, MAX_PATH);
    const std::filesystem::path self = own;
    wchar_t here[MAX_PATH] = {};
    ::GetCurrentDirectoryW(MAX_PATH, here);
    {
        std::ofstream started(std::filesystem::path(self.wstring() + L".started"),
                              std::ios::binary);
        started << Utf8(::GetCommandLineW()) << '\n' << Utf8(here) << '\n';
    }
    std::fputs("standing in\n", stderr);
    std::ifstream endFile(std::filesystem::path(self.wstring() + L".end"));
    std::string end;
    std::getline(endFile, end);
    if (end == "flood") {
        for (int line = 0; line < 64 * 1024; ++line)
            std::fputs("a line of error output\n", stderr);
        std::fputs("last line\n", stderr);
        return 0;
    }
    if (end == "hang") {
        ::Sleep(600 * 1000);
        return 0;
    }
    return std::atoi(end.c_str());
}
