// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows form: the system's own drives, as the test's runner has set them up under Wine.
// C: is the Wine prefix's drive_c and D: a fresh folder of the runner's; a test's files go
// there and go with the test. The prefix folder is a temporary folder for the host's locks.
#include <windows.h>

#include <set>
#include <stdexcept>
#include <vector>

#include "host/windows/wide_text.h"
#include "tests/support/temp_prefix.h"

namespace fs = std::filesystem;

namespace cartivo::test {

namespace {

// What a test makes in C:\ and D:\, and what one cut short left, goes; Wine's own folders stay.
// Through paths taken as written ("\\?\"), so that a name ending in a dot goes too, and with no
// read-only mark left to keep a file; a link goes alone.
void RemoveAll(const fs::path& path) {
    const std::wstring native = L"\\\\?\\" + path.wstring();
    const DWORD attributes = ::GetFileAttributesW(native.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return;
    ::SetFileAttributesW(native.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        ::DeleteFileW(native.c_str());
        return;
    }
    if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        std::vector<std::wstring> names;
        WIN32_FIND_DATAW entry{};
        const HANDLE search = ::FindFirstFileW((native + L"\\*").c_str(), &entry);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                const std::wstring_view name = entry.cFileName;
                if (name != L"." && name != L"..")
                    names.emplace_back(name);
            } while (::FindNextFileW(search, &entry));
            ::FindClose(search);
        }
        for (const std::wstring& name : names)
            RemoveAll(path.wstring() + L"\\" + name);
    }
    ::RemoveDirectoryW(native.c_str());
}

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

void ClearDrives(const fs::path& locks) {
    static const std::set<std::wstring> kWines = {L"windows", L"users", L"ProgramData",
                                                  L"Program Files", L"Program Files (x86)"};
    // Listed whole before anything goes: a folder's listing is not read while it changes.
    std::vector<fs::path> leftovers;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(L"C:\\", error)) {
        if (!kWines.count(entry.path().filename().wstring()))
            leftovers.push_back(entry.path());
    }
    if (IsDrive('D')) {
        for (const auto& entry : fs::directory_iterator(L"D:\\", error))
            leftovers.push_back(entry.path());
    }
    for (const fs::path& leftover : leftovers)
        RemoveAll(leftover);
    RemoveAll(locks);
}

}  // namespace

TempPrefix::TempPrefix() : path_(fs::temp_directory_path() / L"cartivo-test-prefix") {
    RequireWine();
    ClearDrives(path_);
    fs::create_directories(path_);
    previousDirectory_ = fs::current_path();
    fs::current_path(driveC());
}

TempPrefix::~TempPrefix() {
    std::error_code ignored;
    fs::current_path(previousDirectory_, ignored);
    ClearDrives(path_);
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
    if (!path.starts_with('/'))
        return path;
    // A path of the build machine, reached through Wine's Z: drive.
    std::string windows = "Z:" + path;
    for (char& c : windows) {
        if (c == '/')
            c = '\\';
    }
    return windows;
}

// Windows' own words for a file it cannot start.
std::string NotAProgramReason() {
    return "Bad EXE format";
}

}  // namespace cartivo::test
