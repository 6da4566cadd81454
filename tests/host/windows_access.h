// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the Windows tests stage in access lists, as a user does in a file's Security tab.
#include "host/windows/windows_api.h"

#include <aclapi.h>

#include <filesystem>

namespace cartivo::test {

// Wine keeps a file's access list in its Unix mode: it adds to the mode as an entry says, but
// takes nobody's access away, and a folder that others may make files in is one they may
// empty too.
inline bool OnWine() {
    return ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

// Adds an entry that lets everybody do the rights to the file or folder; whether the system
// took it.
inline bool AllowEveryone(const std::filesystem::path& path, DWORD rights) {
    std::wstring native = path.wstring();
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (::GetNamedSecurityInfoW(native.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                                nullptr, &dacl, nullptr, &descriptor) != ERROR_SUCCESS)
        return false;
    wchar_t everyone[] = L"EVERYONE";
    EXPLICIT_ACCESSW entry{};
    entry.grfAccessPermissions = rights;
    entry.grfAccessMode = GRANT_ACCESS;
    entry.grfInheritance = NO_INHERITANCE;
    entry.Trustee.TrusteeForm = TRUSTEE_IS_NAME;
    entry.Trustee.TrusteeType = TRUSTEE_IS_WELL_KNOWN_GROUP;
    entry.Trustee.ptstrName = everyone;
    PACL widened = nullptr;
    const bool made = ::SetEntriesInAclW(1, &entry, dacl, &widened) == ERROR_SUCCESS;
    const bool set =
        made && ::SetNamedSecurityInfoW(native.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION,
                                        nullptr, nullptr, widened, nullptr) == ERROR_SUCCESS;
    ::LocalFree(widened);
    ::LocalFree(descriptor);
    return set;
}

}  // namespace cartivo::test
