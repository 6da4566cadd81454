// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/windows/native_file.h"

#include "host/windows/windows_api.h"

namespace cartivo::host {

// Splits a native path at its last backslash into folder and name, and asks the system whether a
// file stands there.
std::wstring FolderOf(const std::wstring& native) {
    const std::size_t slash = native.find_last_of(L'\\');
    std::wstring folder = native.substr(0, slash);
    if (folder.size() == 2)  // "C:" is the drive's current folder; its root is meant
        folder += L'\\';
    return folder;
}

std::wstring NameOf(const std::wstring& native) {
    // Without a backslash, npos + 1 is 0 and the whole text is the name.
    return native.substr(native.find_last_of(L'\\') + 1);
}

bool IsOrdinaryFileAt(const std::wstring& native) {
    const DWORD attributes = ::GetFileAttributesW(native.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace cartivo::host
