// SPDX-License-Identifier: GPL-3.0-or-later
// Files of the Windows tests under Wine: header-only, since the host tests build without the
// rest of the test support.
#pragma once

#include <windows.h>

#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace cartivo::test {

// A path of the build machine ("/work/..."), as a Windows program reaches it: through Wine's Z:
// drive. Any other path as it is.
inline std::filesystem::path BuildMachinePath(std::string path) {
    if (path.starts_with('/')) {
        for (char& c : path)
            c = c == '/' ? '\\' : c;
        path = "Z:" + path;
    }
    return path;
}

// Removes the file or the folder with all it holds, through paths taken as written ("\\?\"),
// so that a name ending in a dot goes too, and with no read-only mark left to keep a file; a
// link goes alone, never what it leads to.
inline void RemoveTree(const std::filesystem::path& path) {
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
            RemoveTree(path.wstring() + L"\\" + name);
    }
    ::RemoveDirectoryW(native.c_str());
}

// What a test made in C:\ and D:\, and what one cut short left, goes, with the locks folder;
// Wine's own folders stay.
inline void ClearWineDrives(const std::filesystem::path& locks) {
    static const std::set<std::wstring> kWines = {L"windows", L"users", L"ProgramData",
                                                  L"Program Files", L"Program Files (x86)"};
    // Listed whole before anything goes: a folder's listing is not read while it changes.
    std::vector<std::filesystem::path> leftovers;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(L"C:\\", error)) {
        if (!kWines.count(entry.path().filename().wstring()))
            leftovers.push_back(entry.path());
    }
    if ((::GetLogicalDrives() >> ('D' - 'A')) & 1u) {
        for (const auto& entry : std::filesystem::directory_iterator(L"D:\\", error))
            leftovers.push_back(entry.path());
    }
    for (const std::filesystem::path& leftover : leftovers)
        RemoveTree(leftover);
    RemoveTree(locks);
}

}  // namespace cartivo::test
