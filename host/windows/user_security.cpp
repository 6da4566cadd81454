// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/windows/user_security.h"

#include "host/windows/windows_api.h"

#include <aclapi.h>
#include <sddl.h>

#include <algorithm>
#include <memory>

#include "host/windows/native_error.h"
#include "host/windows/unique_handle.h"
#include "host/windows/wide_text.h"

namespace cartivo::host {

namespace {

// Tells who runs a process and whom a file's access list lets in. Sid copies an identifier's
// bytes, so it outlives the system buffer it was read from; TokenUser, ReadFileSecurity and
// OthersAllowed build on that. ReadFileSecurity fetches a file's owner and list, and OthersAllowed
// walks such a list and names whoever is neither the given user nor a system account. Memory that
// the system allocates is held by a unique_ptr with LocalFreeing, so each way out frees it.
std::optional<Sid> TokenUser(HANDLE process) {
    HANDLE opened = nullptr;
    if (!::OpenProcessToken(process, TOKEN_QUERY, &opened))
        return std::nullopt;
    const UniqueHandle token(opened);
    // The first call has no buffer and fails on purpose, leaving the size needed; the second fills
    // a buffer of that size.
    DWORD size = 0;
    ::GetTokenInformation(token.get(), ::TokenUser, nullptr, 0, &size);
    std::vector<BYTE> buffer(size);
    if (size == 0 || !::GetTokenInformation(token.get(), ::TokenUser, buffer.data(), size, &size))
        return std::nullopt;
    return Sid(reinterpret_cast<const TOKEN_USER*>(buffer.data())->User.Sid);
}

// Compares by value with an identifier written as text; a text that cannot be converted matches
// nothing.
bool IsWellKnown(PSID sid, const wchar_t* text) {
    PSID made = nullptr;
    if (!::ConvertStringSidToSidW(text, &made))
        return false;
    const std::unique_ptr<void, LocalFreeing> freeing(made);
    return ::EqualSid(sid, made) != FALSE;
}

}  // namespace

Sid::Sid(PSID sid) {
    const auto* first = static_cast<const BYTE*>(sid);
    // An identifier varies in length with its number of parts, so its own length says how much to
    // copy.
    bytes_.assign(first, first + ::GetLengthSid(sid));
}

bool Sid::operator==(const Sid& other) const {
    return Is(other.get());
}

bool Sid::Is(PSID other) const {
    return ::EqualSid(get(), other) != FALSE;
}

std::string Sid::Text() const {
    wchar_t* text = nullptr;
    if (!::ConvertSidToStringSidW(get(), &text))
        return "an unreadable identifier";
    const std::unique_ptr<void, LocalFreeing> freeing(text);
    return WideToUtf8(text);
}

std::string Sid::AccountName() const {
    wchar_t name[256];
    wchar_t domain[256];
    DWORD nameSize = 256;
    DWORD domainSize = 256;
    SID_NAME_USE use;
    // A deleted account, or one whose domain cannot be reached, has no name to find; its
    // identifier still tells it apart.
    if (!::LookupAccountSidW(nullptr, get(), name, &nameSize, domain, &domainSize, &use))
        return Text();
    // Some names have no domain, such as "Everyone", and then stand without a backslash.
    return domainSize > 0 ? WideToUtf8(domain) + "\\" + WideToUtf8(name) : WideToUtf8(name);
}

Sid CurrentUser() {
    std::optional<Sid> user = TokenUser(::GetCurrentProcess());
    if (!user)
        ThrowFromLastError("Cannot tell the user of", "this process");
    return *user;
}

std::optional<Sid> UserOfProcess(DWORD processId) {
    const UniqueHandle process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
    if (!process.valid())
        return std::nullopt;
    return TokenUser(process.get());
}

bool IsSystemAccount(PSID sid) {
    return IsWellKnown(sid, L"S-1-5-18") || IsWellKnown(sid, L"S-1-5-32-544") ||
           IsWellKnown(sid, L"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464");
}

std::optional<FileSecurity> ReadFileSecurity(const std::wstring& native, DWORD& error) {
    PSID owner = nullptr;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR made = nullptr;
    // The error code is the return value here, not the thread's last error.
    error = ::GetNamedSecurityInfoW(native.c_str(), SE_FILE_OBJECT,
                                    OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner,
                                    nullptr, &dacl, nullptr, &made);
    if (error != ERROR_SUCCESS)
        return std::nullopt;
    const std::unique_ptr<void, LocalFreeing> freeing(made);
    FileSecurity security;
    if (owner != nullptr)
        security.owner = Sid(owner);
    // The list points into the descriptor: both are kept, the list found again in the copy.
    const auto* first = static_cast<const BYTE*>(made);
    security.descriptor.assign(first, first + ::GetSecurityDescriptorLength(made));
    if (dacl != nullptr) {
        // A list 20 bytes into the system's block is 20 bytes into the copy too. The pointer leads
        // into this descriptor's storage, so the two must stay together; moving the struct keeps
        // it good, since a moved vector keeps its storage.
        const std::ptrdiff_t offset = reinterpret_cast<const BYTE*>(dacl) - first;
        security.dacl = reinterpret_cast<const ACL*>(security.descriptor.data() + offset);
    }
    return security;
}

std::vector<std::string> OthersAllowed(const ACL* dacl, const Sid& user, ACCESS_MASK rights) {
    if (dacl == nullptr)
        return {"Everyone (the file has no access list)"};
    std::vector<std::string> others;
    // An account with several entries is named once, in the order of its first entry.
    auto add = [&others](std::string who) {
        if (std::find(others.begin(), others.end(), who) == others.end())
            others.push_back(std::move(who));
    };
    for (DWORD index = 0; index < dacl->AceCount; ++index) {
        void* entry = nullptr;
        if (!::GetAce(const_cast<ACL*>(dacl), index, &entry)) {
            add("an entry that cannot be read");
            continue;
        }
        const auto* header = static_cast<const ACE_HEADER*>(entry);
        // Such an entry applies to what is made inside the folder, not to the folder itself.
        if ((header->AceFlags & INHERIT_ONLY_ACE) != 0)
            continue;
        // Denials only take rights away: passed over, the answer errs on the side of caution.
        if (header->AceType == ACCESS_DENIED_ACE_TYPE || header->AceType == SYSTEM_AUDIT_ACE_TYPE)
            continue;
        // The layout of other kinds is not known here, so they are named by number instead of
        // being read as an allowance.
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE) {
            add("an entry of type " + std::to_string(header->AceType));
            continue;
        }
        const auto* allowed = static_cast<const ACCESS_ALLOWED_ACE*>(entry);
        const PSID sid = const_cast<DWORD*>(&allowed->SidStart);
        // One shared bit is enough: with rights 6 and a mask of 4, the entry counts.
        if ((allowed->Mask & rights) == 0 || user.Is(sid) || IsSystemAccount(sid))
            continue;
        add(Sid(sid).AccountName());
    }
    return others;
}

}  // namespace cartivo::host
