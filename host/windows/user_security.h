// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/windows/windows_api.h"

namespace cartivo::host {

// For what the system hands over to be freed with LocalFree.
struct LocalFreeing {
    void operator()(void* memory) const { ::LocalFree(memory); }
};

// A security identifier held by value: an account, a group, or one of the system's own.
class Sid {
public:
    explicit Sid(PSID sid);
    PSID get() const { return const_cast<BYTE*>(bytes_.data()); }
    bool operator==(const Sid& other) const;
    bool Is(PSID other) const;
    // S-1-5-21-..., the form that stays the same whatever the account is called.
    std::string Text() const;
    // DOMAIN\name as the system names it, else the identifier's text.
    std::string AccountName() const;

private:
    std::vector<BYTE> bytes_;
};

// The user this process runs as. Throws HostError when the system does not say.
Sid CurrentUser();
// The user another process runs as; nothing when it cannot be asked.
std::optional<Sid> UserOfProcess(DWORD processId);
// SYSTEM, the Administrators group and TrustedInstaller: accounts that can change any file of
// the machine whatever its access list says.
bool IsSystemAccount(PSID sid);

// The owner and access list of a file or folder, as its security descriptor holds them.
struct FileSecurity {
    std::optional<Sid> owner;
    std::vector<BYTE> descriptor;  // self-relative, holding the list
    const ACL* dacl = nullptr;     // null: the file has no list, and lets everybody in
};
// Nothing, with the system's error code, when the descriptor cannot be read.
std::optional<FileSecurity> ReadFileSecurity(const std::wstring& native, DWORD& error);

// Whom the access list lets do any of `rights` to the object it guards, besides the user and
// the system's own accounts; entries that only pass on to what a folder holds count for
// nothing here, and one of a kind not read here counts as somebody else. A missing list lets
// everybody in.
std::vector<std::string> OthersAllowed(const ACL* dacl, const Sid& user, ACCESS_MASK rights);

}  // namespace cartivo::host
