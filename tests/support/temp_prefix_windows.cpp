// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows form: the system's own drives, as the test's runner has set them up under Wine.
// C: is the Wine prefix's drive_c and D: a fresh folder of the runner's; a test's files go
// there and go with the test. The prefix folder is a temporary folder for the host's locks.
#include <windows.h>

#include <stdexcept>
#include <vector>

#include "host/windows/wide_text.h"
#include "tests/support/temp_prefix.h"
#include "tests/support/windows_tree.h"

namespace fs = std::filesystem;

namespace cartivo::test {

namespace {

bool IsDrive(char letter) {
    return (::GetLogicalDrives() >> (letter - 'A')) & 1u;
}

char UpperAscii(char letter) {
    return letter >= 'a' && letter <= 'z' ? static_cast<char>(letter - 'a' + 'A') : letter;
}

// C:\ is cleared: a test's drives are only a Wine prefix's, never a real system's.
void RequireWine() {
    const HMODULE system = ::GetModuleHandleW(L"ntdll.dll");
    if (!system || !::GetProcAddress(system, "wine_get_version")) {
        throw std::runtime_error(
            "These tests clear C:\\ and D:\\ of what is not Wine's: they run only under Wine");
    }
}

}  // namespace

TempPrefix::TempPrefix() : path_(fs::temp_directory_path() / L"cartivo-test-prefix") {
    RequireWine();
    ClearWineDrives(path_);
    fs::create_directories(path_);
    previousDirectory_ = fs::current_path();
    fs::current_path(driveC());
}

TempPrefix::~TempPrefix() {
    std::error_code ignored;
    fs::current_path(previousDirectory_, ignored);
    ClearWineDrives(path_);
}

fs::path TempPrefix::driveC() const {
    return L"C:\\";
}

// Wine reads its drives as a program starts: only those the runner made are there.
fs::path TempPrefix::AddDrive(char letter, std::optional<fs::path> target) {
    const char upper = UpperAscii(letter);
    if (target || !IsDrive(upper)) {
        throw std::invalid_argument(std::string("drive ") + upper +
                                    ": must be made by the test's runner before Wine starts");
    }
    return fs::path(std::wstring{static_cast<wchar_t>(upper), L':', L'\\'});
}

// Windows finds each name in any letter case: a DOS path is its own native path.
fs::path TempPrefix::NativeOf(const std::string& dosPath) const {
    if (dosPath.size() < 2 || dosPath[1] != ':')
        throw std::invalid_argument("Not a full DOS path: " + dosPath);
    return host::Utf8ToWide(dosPath);
}

fs::path BuiltFile(const std::string& path) {
    return BuildMachinePath(path);
}

// Windows' own words for a file it cannot start.
std::string NotAProgramReason() {
    return "Bad EXE format";
}

}  // namespace cartivo::test
